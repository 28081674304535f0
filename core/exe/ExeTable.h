// The built-in magic records of the game's executable. Only the build of
// exactly kGp4ExeSize bytes is supported; its size is the only thing that
// identifies it. A table of 17 little-endian addresses (track 1 first) at
// kGp4ExeTableOffset gives where each record starts; a record has no tag.
// Records 1 to 16 are followed by four bytes before the next one starts, so
// their lengths follow from the addresses; record 17's length is found by
// looking for its terminator.
//
// GP4.EXE is the game's file, not ours: it is opened for reading only and its
// attributes are never changed.
#pragma once

#include "core/base/Refusal.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A built-in magic record in GP4.EXE: the file offset of its first byte and
// its length, terminator included.
struct TrackTableEntry {
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

inline constexpr int kTrackCount = 17;
// Indexed 1 to kTrackCount; entry 0 is unused.
using TrackTableArray = std::array<TrackTableEntry, kTrackCount + 1>;

inline constexpr std::uint64_t kGp4ExeSize = 6275072;
inline constexpr std::uint64_t kGp4ExeTableOffset = 2282212;
inline constexpr std::uint32_t kGp4ExeImageBase = 0x400000;
inline constexpr std::size_t kGp4ExeTableSize = 4 * kTrackCount;

// The offsets of all 17 records and the lengths of records 1 to 16 from the
// table's bytes, in 32-bit arithmetic as the game computes them; the length
// of record 17 is left as it is.
void DecodeTrackTable(std::span<const std::uint8_t, kGp4ExeTableSize> table,
                      TrackTableArray& entries);

// Fills entries from the file at path. False, with entries untouched, when
// the file's size is not kGp4ExeSize. A file that cannot be opened raises an
// IoError (entries untouched). Record 17's terminator missing before the end
// of the file, or a record 17 that starts outside it, raises "Read beyond end
// of file"; the offsets and lengths 1 to 16 are then already replaced, length
// 17 keeps its old value.
bool ReadTrackTable(const std::string& path, TrackTableArray& entries);

// Why an entry cannot be written out of a file of fileSize bytes (naming no
// file), or nothing when it can: its record must start inside the file, be at
// least a record without bump pairs long, and end inside the file.
std::optional<Refusal> TrackEntryProblem(int track, const TrackTableEntry& entry,
                                         std::uint64_t fileSize);

// "magic4_07.md3" for 7.
std::string MagicFileNameForTrack(int track);
