// Getting the magic record stored in a track file back out as a magic text
// file. The track file is only ever read.
#pragma once

#include "FileIO.h"
#include "TrackRewrite.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// Where the stored record (tag excluded, terminator included) lies in a track
// file of size bytes, read through read: the magic offset word, the tag, then
// the bump pairs in pieces until the terminator. Nothing when the magic
// offset does not point at the tag. A header, tag or record that runs past
// the end raises "Read beyond end of file".
struct StoredRecordPlace {
    std::uint64_t start = 0;
    std::uint64_t size = 0;
};
std::optional<StoredRecordPlace> LocateStoredRecord(std::uint64_t size, const ReadTrackBytes& read);

// The same inside track's bytes: an empty span when there is no record.
std::span<const std::uint8_t> FindStoredRecord(std::span<const std::uint8_t> track);

// The record stored in the track file at trackPath, reading only the header
// word, the tag and the record itself; nothing when it holds none. A file
// larger than 4 GiB is refused by its size before it is read.
std::optional<fileio::Bytes> ReadStoredRecord(const std::string& trackPath);

using AskOutputFile = std::function<std::optional<std::string>()>;

// Writes the record stored in the track file at trackPath as a magic text
// file to the path askOutput gives (nothing written when it gives none).
// Nothing happens when the track file does not exist; a track file without a
// record shows "does NOT contain custom magic data". True when written.
// An existing output is replaced only when replaceExisting, and never when it
// is the track file itself.
bool ExtractMagicData(const std::string& trackPath, const AskOutputFile& askOutput,
                      bool replaceExisting = true);
