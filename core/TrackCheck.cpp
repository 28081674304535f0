#include "TrackCheck.h"

#include "FileIO.h"
#include "FileReplace.h"
#include "Format.h"
#include "IoError.h"
#include "Messages.h"
#include "TrackRewrite.h"

#include <limits>

TrackCheckResult CheckTrack(std::span<const std::uint8_t> file) {
    TrackCheckResult r;
    r.size = file.size();
    if (!r.LongEnough())
        return r;
    const std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    r.stored.byteSum = fileio::LoadU16(end);
    r.stored.rotatingSum = fileio::LoadU16(end + 2);
    r.computed = ComputeChecksum(file);
    r.sizeWord = fileio::LoadU32(file.data() + kChecksumOffsetWord);
    r.expectedSizeWord = r.size - kChecksumSize;
    return r;
}

namespace {

// The word at 8 for a file of size bytes, or the Error why it cannot be
// repaired.
std::uint32_t RepairedSizeWord(std::uint64_t size) {
    if (size < kMinTrackFileSize) {
        throw Error(Format(msg::kTrackTooShort, static_cast<unsigned long long>(size),
                           static_cast<unsigned long long>(kMinTrackFileSize)));
    }
    const std::uint64_t sizeWord = size - kChecksumSize;
    if (sizeWord > std::numeric_limits<std::uint32_t>::max())
        throw Error(msg::kTrackBeyond4Gb);
    return static_cast<std::uint32_t>(sizeWord);
}

} // namespace

void RepairTrack(std::span<std::uint8_t> file) {
    const std::uint32_t sizeWord = RepairedSizeWord(file.size());
    fileio::StoreU32(file.data() + kChecksumOffsetWord, static_cast<std::uint32_t>(sizeWord));
    StoreChecksum(file);
}

TrackCheckResult RepairTrackFile(const std::string& path) {
    fileio::LockedTrack locked(path);
    TrackCheckResult before;
    before.size = locked.Size();
    // A file too short or too large to repair raises its Error here.
    const std::uint32_t sizeWord = RepairedSizeWord(before.size);
    std::uint8_t end[kChecksumSize], word[4];
    locked.ReadAt(before.size - kChecksumSize, end, sizeof end);
    locked.ReadAt(kChecksumOffsetWord, word, sizeof word);
    before.stored = {fileio::LoadU16(end), fileio::LoadU16(end + 2)};
    before.sizeWord = fileio::LoadU32(word);
    before.expectedSizeWord = before.size - kChecksumSize;
    // One pass: the repaired file is written while the old one's checksum is
    // computed, and put in place only when something was wrong.
    TrackRewritePlan plan;
    plan.words = {{kChecksumOffsetWord, sizeWord}};
    plan.pieces = {{0, before.size - kChecksumSize, {}}};
    StreamTrackRewrite(locked, plan, [&](const TrackChecksum& asRead) {
        before.computed = asRead;
        return !before.AllRight();
    });
    return before;
}

TrackCheckResult CheckTrackFile(const fileio::LockedTrack& track) {
    TrackCheckResult r;
    r.size = track.Size();
    if (!r.LongEnough())
        return r;
    std::uint8_t end[kChecksumSize];
    track.ReadAt(r.size - kChecksumSize, end, sizeof end);
    r.stored.byteSum = fileio::LoadU16(end);
    r.stored.rotatingSum = fileio::LoadU16(end + 2);
    r.computed = StreamChecksum(track);
    std::uint8_t word[4];
    track.ReadAt(kChecksumOffsetWord, word, sizeof word);
    r.sizeWord = fileio::LoadU32(word);
    r.expectedSizeWord = r.size - kChecksumSize;
    return r;
}
