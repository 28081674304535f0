/*
 * Checks and repairs the two things a track file's tail depends on: the trailing checksum and the
 * size word at byte 8. CheckTrack only reads; it records any shape fault, the stored and computed
 * checksums, and the size word beside the size minus four. RepairTrack rewrites both in memory.
 * RepairTrackFile keeps the file locked from its read to its replacement and gives back the state
 * found before the repair.
 */
#include "TrackCheck.h"

#include "FileIO.h"
#include "FileReplace.h"
#include "Format.h"
#include "IoError.h"
#include "Messages.h"

#include <limits>

TrackCheckResult CheckTrack(std::span<const std::uint8_t> file) {
    TrackCheckResult r;
    r.size = file.size();
    r.fault = FindTrackFault(file);
    // A file that is not long enough keeps the default checksums and size words.
    if (!r.LongEnough())
        return r;
    const std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    r.stored.byteSum = fileio::LoadU16(end);
    r.stored.rotatingSum = fileio::LoadU16(end + 2);
    r.computed = ComputeChecksum(file);
    r.sizeWord = fileio::LoadU32(file.data() + kChecksumOffsetWord);
    // For a 1000-byte file the expected size word is 996.
    r.expectedSizeWord = r.size - kChecksumSize;
    return r;
}

void RepairTrack(std::span<std::uint8_t> file) {
    if (file.size() < kMinTrackFileSize) {
        throw Error(Format(msg::kTrackTooShort, static_cast<unsigned long long>(file.size()),
                           static_cast<unsigned long long>(kMinTrackFileSize)));
    }
    // The size word is taken in 64 bits, so a file past 4 GiB is refused rather than cut to 32
    // bits.
    const std::uint64_t sizeWord = file.size() - kChecksumSize;
    if (sizeWord > std::numeric_limits<std::uint32_t>::max())
        throw Error(msg::kTrackBeyond4Gb);
    fileio::StoreU32(file.data() + kChecksumOffsetWord, static_cast<std::uint32_t>(sizeWord));
    StoreChecksum(file);
}

TrackCheckResult CheckTrackFile(const std::string& path) {
    return CheckTrack(ReadFileWithin(path, FileLimit::Track));
}

TrackCheckResult RepairTrackFile(const std::string& path) {
    fileio::LockedTrack locked(path);
    fileio::Bytes file = ReadFileWithin(locked, FileLimit::Track);
    const TrackCheckResult before = CheckTrack(file);
    // A fault is raised before anything is written, so a damaged file is never replaced.
    if (before.fault)
        throw Error(TrackFaultText(*before.fault, path));
    // A file that is already right is not rewritten.
    if (before.AllRight())
        return before;
    RepairTrack(file);
    locked.Replace(file);
    return before;
}
