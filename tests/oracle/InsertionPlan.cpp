/*
 * Builds an inserted or replacing magic record into a track file in memory. DecideInsertion gets
 * the header, the size, a tag test at an offset and the record's size, and returns the layout.
 * PlanInsertion then splices head, record and tail into one buffer and rewrites the three header
 * words and the checksum.
 */
#include "tests/oracle/InsertionPlan.h"

#include "core/base/Messages.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"

#include <algorithm>
#include <limits>

using fileio::StoreU32;

Refusable<InsertionPlan> PlanInsertion(std::span<const std::uint8_t> track,
                                       std::span<const std::uint8_t> taggedRecord) {
    Refusable<InsertionLayout> decision = DecideInsertion(
        track.first(std::min<std::size_t>(track.size(), kTrackHeaderSize)), track.size(),
        [&](std::uint64_t at) {
            // The tag test compares the bytes at at with kMagicTag.
            return std::equal(kMagicTag.begin(), kMagicTag.end(),
                              track.begin() + static_cast<std::ptrdiff_t>(at));
        },
        taggedRecord.size());
    if (!decision)
        return std::move(decision.refusal());
    const InsertionLayout& l = *decision;
    // newSize is 64-bit, so a file that fits the layout may still not fit in memory where size_t
    // is narrower.
    if (l.newSize > std::numeric_limits<std::size_t>::max())
        return Refusal(msg::kTrackTooLarge);

    InsertionPlan plan;
    plan.offset = l.offset;
    plan.replaced = l.replaced;
    plan.file.reserve(static_cast<std::size_t>(l.newSize));
    plan.file.insert(plan.file.end(), track.begin(),
                     track.begin() + static_cast<std::ptrdiff_t>(l.headEnd));
    plan.file.insert(plan.file.end(), taggedRecord.begin(), taggedRecord.end());
    // The bytes from headEnd up to tailStart, a replaced record, are left out.
    plan.file.insert(plan.file.end(), track.begin() + static_cast<std::ptrdiff_t>(l.tailStart),
                     track.end());

    // Header words are written after the splice and before the checksum, which covers them.
    StoreU32(plan.file.data() + kChecksumOffsetWord,
             static_cast<std::uint32_t>(l.newSize - kChecksumSize));
    StoreU32(plan.file.data() + kMagicOffsetWord, static_cast<std::uint32_t>(l.offset));
    // The next section now starts right after the new record.
    StoreU32(plan.file.data() + kNextOffsetWord,
             static_cast<std::uint32_t>(l.offset + taggedRecord.size()));
    StoreChecksum(plan.file);
    return plan;
}
