// The magic record stored in a track file: found through the magic offset
// word and the tag before it, and read without reading the rest of the file.
// The track file is only ever read.
#pragma once

#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/track/TrackRewrite.h"

#include <cstdint>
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

// The record stored in track's bytes, found as LocateStoredRecord finds it: an empty span when
// there is no record.
std::span<const std::uint8_t> FindStoredRecord(std::span<const std::uint8_t> track);

// The record stored in the track file at trackPath, reading only the header
// word, the tag and the record itself; nothing when it holds none. A file
// larger than 4 GiB is refused by its size before it is read.
Refusable<std::optional<fileio::Bytes>> ReadStoredRecord(const std::string& trackPath);
// The same for a file of size bytes already open (a locked track), read
// through read; trackPath names it in the messages.
Refusable<std::optional<fileio::Bytes>>
ReadStoredRecord(std::uint64_t size, const ReadTrackBytes& read, const std::string& trackPath);
