/*
 * Computes the track checksum over a byte span and checks or repairs whole files in memory.
 * ComputeChecksum sums every byte before the last four. StoreChecksum and ChecksumIsRight write or
 * compare those four bytes. CheckTrack gathers the stored and computed sums and the size word into
 * one result. RepairTrack sets the word at 8 before storing the checksum, so that the checksum
 * covers the new word.
 */
#include "tests/oracle/TrackCheckOracle.h"

#include "core/base/IoError.h"
#include "core/base/Rol16.h"
#include "core/file/FileIO.h"
#include "core/track/TrackHeader.h"
#include "core/track/TrackShape.h"

#include <limits>

TrackChecksum ComputeChecksum(std::span<const std::uint8_t> file) {
    TrackChecksum sum;
    if (file.size() < kChecksumSize)
        return sum;
    // m counts the bytes the checksum covers.
    const std::size_t m = file.size() - kChecksumSize;
    // The rotating sum starts from byte 0 even when that byte is part of the
    // checksum itself (a four-byte file).
    std::uint16_t byteSum = 0;
    std::uint16_t rot = file[0];
    if (m >= 1)
        byteSum = file[0];
    // Both sums wrap at 16 bits. For bytes 1, 2 and then the checksum: byteSum = 3 and rot =
    // Rol16(1, 3) + 2 = 10.
    for (std::size_t i = 1; i < m; ++i) {
        byteSum = static_cast<std::uint16_t>(byteSum + file[i]);
        rot = static_cast<std::uint16_t>(Rol16(rot, 3) + file[i]);
    }
    sum.byteSum = byteSum;
    sum.rotatingSum = rot;
    return sum;
}

void StoreChecksum(std::span<std::uint8_t> file) {
    const TrackChecksum sum = ComputeChecksum(file);
    // There is no size check here: the file must hold at least four bytes.
    std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    fileio::StoreU16(end, sum.byteSum);
    fileio::StoreU16(end + 2, sum.rotatingSum);
}

bool ChecksumIsRight(std::span<const std::uint8_t> file) {
    if (file.size() < kChecksumSize)
        return false;
    const TrackChecksum sum = ComputeChecksum(file);
    const std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    return fileio::LoadU16(end) == sum.byteSum && fileio::LoadU16(end + 2) == sum.rotatingSum;
}

TrackCheckResult CheckTrack(std::span<const std::uint8_t> file) {
    TrackCheckResult r;
    r.size = file.size();
    r.fault = FindTrackFault(file);
    // A too-short file leaves the sums and the words at their defaults.
    if (!r.LongEnough())
        return r;
    const std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    r.stored.byteSum = fileio::LoadU16(end);
    r.stored.rotatingSum = fileio::LoadU16(end + 2);
    r.computed = ComputeChecksum(file);
    r.sizeWord = fileio::LoadU32(file.data() + kChecksumOffsetWord);
    // A 100-byte file expects 96.
    r.expectedSizeWord = r.size - kChecksumSize;
    return r;
}

void RepairTrack(std::span<std::uint8_t> file) {
    if (file.size() < kMinTrackFileSize)
        throw Error("a track file holds at least its header and its checksum");
    const std::uint64_t sizeWord = file.size() - kChecksumSize;
    // Refused before any byte is changed.
    if (sizeWord > std::numeric_limits<std::uint32_t>::max())
        throw Error("the word at 8 cannot hold the size");
    fileio::StoreU32(file.data() + kChecksumOffsetWord, static_cast<std::uint32_t>(sizeWord));
    StoreChecksum(file);
}
