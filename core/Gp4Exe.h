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

#include "KestrumVar.h"
#include "Refusal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

inline constexpr std::uint64_t kGp4ExeSize = 6275072;
inline constexpr std::uint64_t kGp4ExeTableOffset = 2282212;
inline constexpr std::uint32_t kGp4ExeImageBase = 0x400000;
inline constexpr std::size_t kGp4ExeTableSize = 4 * kTrackCount;

// The offsets of all 17 records and the lengths of records 1 to 16 from the
// table's bytes, in 32-bit arithmetic as the game computes them; the length
// of record 17 is left as it is.
void DecodeTrackTable(std::span<const std::uint8_t, kGp4ExeTableSize> table,
                      TrackTableArray& entries);

// Fills kestrum::TrackTable from the file at path. False, with the table
// untouched, when the file's size is not kGp4ExeSize. A file that cannot be
// opened raises an IoError (table untouched). Record 17's terminator missing
// before the end of the file, or a record 17 that starts outside it, raises
// "Read beyond end of file"; the offsets and lengths 1 to 16 are then already
// replaced, length 17 keeps its old value.
bool ReadExeTrackTable(const std::string& path);

// Why an entry cannot be written out of a file of fileSize bytes (naming no
// file), or nothing when it can: its record must start inside the file, be at
// least a record without bump pairs long, and end inside the file.
std::optional<Refusal> TrackEntryProblem(int track, const TrackTableEntry& entry,
                                         std::uint64_t fileSize);

// The question for the track number: gives back the text typed (the initial
// text "1" when cancelled).
using AskTrackNumber = std::function<std::string()>;

// The question asked through Ui(), with the command's caption and prompt.
std::string AskTrackNumberThroughUi();

// Checks the table entry of track (1 to 17; a bad one is refused with a
// message, nothing written), reads its record out of exePath and writes it as
// MagicFileNameForTrack(track) into folder ("" for the current folder). Gives
// back the path written, or empty when nothing was written. An existing file
// is replaced only when replaceExisting; never exePath.
std::string WriteBuiltInMagicFile(const std::string& exePath, int track, const std::string& folder,
                                  bool replaceExisting);

// The menu command "Create magic file from GP4.EXE": asks for a track number
// (1 to 17; anything else ends the command silently) and writes that track's
// record by WriteBuiltInMagicFile into the current folder, replacing a file
// already there. Gives back the name written, or empty when nothing was.
std::string CreateMagicFileFromExe(const std::string& exePath, const AskTrackNumber& ask);

// "magic4_07.md3" for 7.
std::string MagicFileNameForTrack(int track);
