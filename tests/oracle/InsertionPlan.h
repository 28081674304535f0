// The insertion built in memory: the oracle the fuzzers, tests and benchmarks
// compare the streamed insertion (InsertMagicData) with. It takes the same
// decision (DecideInsertion) and builds the whole new file in one buffer.
#pragma once

#include "core/base/Refusal.h"
#include "core/file/FileIO.h"

#include <cstdint>
#include <span>

// The track file with a record (tag included) put in place of its stored one,
// or before its next section when it holds none; header words at 8, 20 and 24
// and the checksum repaired.
struct InsertionPlan {
    fileio::Bytes file;   // the complete new track file
    std::uint64_t offset; // where the record went, counted from byte 32
    bool replaced;        // a stored record was replaced
};
// Either the plan, or the refusal why there is none (naming no file): the
// bytes cannot be a track file (its Fault(), see TrackShape.h), a stored
// record whose next section does not start after it, or a file that would
// grow beyond what the header can address.
Refusable<InsertionPlan> PlanInsertion(std::span<const std::uint8_t> track,
                                       std::span<const std::uint8_t> taggedRecord);
