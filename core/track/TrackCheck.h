// Checking and repairing the two things every writer of a track file must
// keep right: the header word at 8 (the trailing checksum's position, file
// size - 4) and the trailing checksum itself.
#pragma once

#include "core/base/Refusal.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// What a check finds. A file shorter than kMinTrackFileSize has nothing to
// compare: LongEnough() is false and nothing counts as right. A file that
// cannot be a track file (TrackShape.h) is never all right.
struct TrackCheckResult {
    std::uint64_t size = 0;
    std::optional<TrackFault> fault; // why it cannot be a track file
    TrackChecksum stored;            // the last four bytes as they are
    TrackChecksum computed;          // what they should be
    std::uint32_t sizeWord = 0;
    std::uint64_t expectedSizeWord = 0;

    bool LongEnough() const { return size >= kMinTrackFileSize; }
    bool IsTrack() const { return !fault; }
    bool ChecksumRight() const {
        return LongEnough() && stored.byteSum == computed.byteSum &&
               stored.rotatingSum == computed.rotatingSum;
    }
    bool SizeWordRight() const { return LongEnough() && sizeWord == expectedSizeWord; }
    bool AllRight() const { return IsTrack() && ChecksumRight() && SizeWordRight(); }
};

// Checks the track file at path and, when anything is wrong, rewrites it
// repaired in one atomic step. Gives back the check made before the repair.
// A file that cannot be a track file (the refusal's Fault()), or is larger
// than 4 GiB, is refused, naming it, and left as it is. File problems raise an
// IoError.
Refusable<TrackCheckResult> RepairTrackFile(const std::string& path);
// The check of the track file at path, which is only read; larger than 4 GiB
// is refused, naming it, before it is read. File problems raise an IoError.
Refusable<TrackCheckResult> CheckTrackFile(const std::string& path);
