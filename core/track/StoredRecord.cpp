/*
 * Finds the magic record stored in a track file through a read callback, so the same search works
 * on bytes in memory and on an open file. LocateStoredRecord reads the header's magic offset and
 * checks that the tag stands there. It then scans two-byte words for the terminator.
 * FindStoredRecord runs it over a span. ReadStoredRecord checks the size limit first, then locates
 * and reads the record, naming the file in any read-beyond-end error.
 */
#include "core/track/StoredRecord.h"

#include "core/base/IoError.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"

#include <algorithm>

std::optional<StoredRecordPlace> LocateStoredRecord(std::uint64_t size,
                                                    const ReadTrackBytes& read) {
    if (kTrackHeaderSize > size)
        throw IoError(IoError::kReadBeyondEnd);
    std::uint8_t head[kTrackHeaderSize];
    read(0, head, sizeof head);
    const std::uint64_t tag = DecodeTrackHeader(head).MagicSection();
    // The tag lies at magic offset + 32: a magic offset of 100 puts it at byte 132, and all its
    // bytes must lie inside the file.
    if (tag + kMagicTag.size() > size)
        throw IoError(IoError::kReadBeyondEnd);
    std::uint8_t tagBytes[kMagicTag.size()];
    read(tag, tagBytes, sizeof tagBytes);
    // A different tag means the offset points at no record, which gives nothing rather than an
    // error.
    if (!std::equal(kMagicTag.begin(), kMagicTag.end(), tagBytes))
        return std::nullopt;
    // The terminator is looked for only after the fixed part, whose values
    // may well be 0xFFFF, and only at whole words from there.
    const std::uint64_t start = tag + kMagicTag.size();
    std::uint8_t piece[4096];
    for (std::uint64_t pos = start + kMagicFixedSize;;) {
        const std::uint64_t left = pos < size ? size - pos : 0;
        // Pieces are cut to an even length so that every word lies wholly inside one piece; a
        // single leftover byte gives n of 0 and counts as running past the end.
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, sizeof piece)) & ~std::size_t{1};
        if (n == 0)
            throw IoError(IoError::kReadBeyondEnd);
        read(pos, piece, n);
        for (std::size_t i = 0; i < n; i += 2, pos += 2)
            if (fileio::LoadU16(piece + i) == kMagicTerminator)
                return StoredRecordPlace{start, pos + 2 - start};
    }
}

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

Refusable<std::optional<fileio::Bytes>>
ReadStoredRecord(std::uint64_t size, const ReadTrackBytes& read, const std::string& trackPath) {
    // The size limit is checked before any byte is read.
    if (std::optional<Refusal> refusal = FileSizeRefusal(size, FileLimit::Track, trackPath))
        return std::move(*refusal);
    try {
        const std::optional<StoredRecordPlace> place = LocateStoredRecord(size, read);
        if (!place)
            return std::optional<fileio::Bytes>();
        fileio::Bytes record(static_cast<std::size_t>(place->size));
        read(place->start, record.data(), record.size());
        return std::optional<fileio::Bytes>(std::move(record));
    } catch (const IoError& e) {
        // An error that already names a file passes on unchanged.
        if (!e.Path().empty())
            throw;
        throw IoError(e.Code(), trackPath); // the bytes ran out: say in which file
    }
}

Refusable<std::optional<fileio::Bytes>> ReadStoredRecord(const std::string& trackPath) {
    fileio::BinaryFile file(trackPath, fileio::Access::ReadOnly);
    Refusable<std::optional<fileio::Bytes>> record = ReadStoredRecord(
        file.Size(), [&](std::uint64_t pos, void* out, std::size_t n) { file.ReadAt(pos, out, n); },
        trackPath);
    file.Close();
    return record;
}
