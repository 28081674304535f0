/*
 * Reads the executable's table of built-in magic records and checks entries before a record is
 * written out. DecodeTrackTable turns the 17 addresses into file offsets and derives lengths 1 to
 * 16 from each next record's start. ReadTrackTable then scans the file for record 17's terminator,
 * since no next record follows it to measure against. TrackEntryProblem checks an entry against a
 * file size and returns only a message, leaving the file to be named by its caller.
 */
#include "core/exe/ExeTable.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PadString.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"

#include <algorithm>

void DecodeTrackTable(std::span<const std::uint8_t, kGp4ExeTableSize> table,
                      TrackTableArray& entries) {
    // Addresses below the image base wrap around to negative offsets, as the
    // game's own 32-bit arithmetic does; TrackEntryProblem refuses them later.
    for (std::size_t k = 1; k <= kTrackCount; ++k) {
        const std::uint32_t address = fileio::LoadU32(table.data() + 4 * (k - 1));
        // Entries 1 to 17 are filled; entry 0 is left as it was.
        entries[k].offset = static_cast<std::int32_t>(address - kGp4ExeImageBase);
    }
    for (std::size_t k = 1; k < kTrackCount; ++k) {
        const std::uint32_t next = static_cast<std::uint32_t>(entries[k + 1].offset);
        const std::uint32_t self = static_cast<std::uint32_t>(entries[k].offset);
        // Each record ends four bytes before the next one begins; for example, offsets 1000 and
        // 1200 give length 196.
        entries[k].length = static_cast<std::int32_t>(next - self - 4);
    }
}

namespace {

// The length of the record at offset, terminator included: the first 0xFFFF
// word after its fixed part ends it (fixed values may well be 0xFFFF).
std::int32_t ScanRecordLength(const fileio::BinaryFile& file, std::int32_t offset) {
    const std::uint64_t size = file.Size();
    // The search starts after the fixed part so that 0xFFFF words inside it are not taken for the
    // terminator; 64-bit arithmetic makes a negative offset show up as start < 0.
    const std::int64_t start = static_cast<std::int64_t>(offset) + std::int64_t{kMagicFixedSize};
    if (start < 0 || static_cast<std::uint64_t>(start) >= size)
        throw IoError(IoError::kReadBeyondEnd, file.Path());
    // Read in blocks rather than word by word; a block may end in half a word.
    constexpr std::size_t kBlock = 4096;
    std::uint8_t buffer[kBlock];
    std::uint64_t pos = static_cast<std::uint64_t>(start);
    while (true) {
        // With fewer than two bytes left, no whole word remains, so the terminator is missing.
        if (pos + 2 > size)
            throw IoError(IoError::kReadBeyondEnd, file.Path());
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - pos));
        file.ReadAt(pos, buffer, n);
        // Only words at even distances from start are tested.
        for (std::size_t i = 0; i + 1 < n; i += 2)
            if (fileio::LoadU16(buffer + i) == kMagicTerminator)
                return static_cast<std::int32_t>(pos + i + 2 - static_cast<std::uint64_t>(offset));
        // Advancing by an even count makes an odd last byte the start of the next word read.
        pos += n & ~std::size_t{1};
    }
}

} // namespace

bool ReadTrackTable(const std::string& path, TrackTableArray& entries) {
    fileio::BinaryFile file(path, fileio::Access::ReadOnly);
    // The file's size alone identifies the supported build; any other size returns false before
    // entries are touched.
    if (file.Size() != kGp4ExeSize)
        return false;
    std::uint8_t table[kGp4ExeTableSize];
    file.ReadAt(kGp4ExeTableOffset, table, sizeof table);
    DecodeTrackTable(table, entries);
    // Runs after DecodeTrackTable, so a throw here leaves the other entries already updated.
    entries[kTrackCount].length = ScanRecordLength(file, entries[kTrackCount].offset);
    file.Close();
    return true;
}

std::optional<Refusal> TrackEntryProblem(int track, const TrackTableEntry& entry,
                                         std::uint64_t fileSize) {
    const std::int64_t offset = entry.offset;
    const std::int64_t length = entry.length;
    // Done in 64 bits so that offset + length cannot overflow.
    if (offset < 0 || static_cast<std::uint64_t>(offset) >= fileSize)
        return Refusal(Format(msg::kExeRecordOutside, track, static_cast<long long>(offset)));
    if (length < static_cast<std::int64_t>(kMagicMinRecordSize))
        return Refusal(Format(msg::kExeRecordTooShort, track, static_cast<long long>(length)));
    if (static_cast<std::uint64_t>(offset + length) > fileSize)
        return Refusal(Format(msg::kExeRecordPastEnd, track, static_cast<long long>(length)));
    return std::nullopt;
}

std::string MagicFileNameForTrack(int track) {
    // Pads to two digits only; a track number of 100 or more keeps all its digits.
    return "magic4_" + PadString(std::to_string(track), 2, "0", false) + ".md3";
}
