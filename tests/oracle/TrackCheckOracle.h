// The trailing checksum and the check of a track file computed over its
// bytes in memory, written as plainly as the format reads: the oracle the
// tests, fuzzers and benchmarks compare the streamed checksum (ChecksumStream)
// and the check of a file (CheckTrackFile, RepairTrackFile) with.
#pragma once

#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"

#include <cstdint>
#include <span>

// The checksum of a whole track file's bytes: computed over all but the last
// four. A file of exactly four bytes has byte sum 0 and, as rotating sum, its
// first byte. Fewer than four bytes give zeros.
TrackChecksum ComputeChecksum(std::span<const std::uint8_t> file);
// Writes ComputeChecksum(file) into the last four bytes. Needs at least four.
void StoreChecksum(std::span<std::uint8_t> file);
// The trailing checksum matches the bytes before it.
bool ChecksumIsRight(std::span<const std::uint8_t> file);

// Looks at a whole track file's bytes, as CheckTrackFile looks at a file.
TrackCheckResult CheckTrack(std::span<const std::uint8_t> file);

// Sets the word at 8 to the size - 4 and stores the checksum. Raises an Error
// when the file is shorter than kMinTrackFileSize or too large for the word.
void RepairTrack(std::span<std::uint8_t> file);
