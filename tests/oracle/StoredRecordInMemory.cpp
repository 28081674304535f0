/*
 * Finds a track's stored record in bytes held in memory by giving LocateStoredRecord a reader that
 * copies n bytes at pos out of the span, and returns a view into those same bytes, valid only as
 * long as track's storage lives.
 */
#include "tests/oracle/StoredRecordInMemory.h"

#include "core/track/StoredRecord.h"

#include <algorithm>

std::span<const std::uint8_t> FindStoredRecord(std::span<const std::uint8_t> track) {
    const std::optional<StoredRecordPlace> place =
        LocateStoredRecord(track.size(), [&](std::uint64_t pos, void* out, std::size_t n) {
            std::copy_n(track.begin() + static_cast<std::ptrdiff_t>(pos), n,
                        static_cast<std::uint8_t*>(out));
        });
    if (!place)
        return {};
    return track.subspan(static_cast<std::size_t>(place->start),
                         static_cast<std::size_t>(place->size));
}
