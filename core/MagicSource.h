// Where a magic record can come from, told by a file's content rather than
// its name: a magic text file starts with its header line, a record file
// (written by the compiler) with the tag, and anything else is taken for a
// track file holding a stored record. A built-in record of GP4.EXE is named
// "PATH:N".
#pragma once

#include "core/file/FileIO.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class MagicFileKind { MagicText, RecordFile, TrackFile };

// The kind of a file from its bytes: MagicText when its first line (as the
// compiler reads it) is the header "[GP4 magic file]", RecordFile when it
// starts with the tag "MA03", TrackFile otherwise.
MagicFileKind DetectMagicFileKind(std::span<const std::uint8_t> file);

// The record (tag excluded, terminator included) of a record file's bytes:
// the tag, the fixed part, and pairs up to the first 0xFFFF after the fixed
// part. Bytes after the terminator are not part of it. A file that ends
// before the terminator raises "Read beyond end of file".
std::span<const std::uint8_t> RecordOfRecordFile(std::span<const std::uint8_t> file);

// An argument naming a built-in record, "PATH:N": the part before the last
// ":" and the text after it.
struct ExeRecordName {
    std::string exePath;
    std::string track; // as typed; checked by the caller
};
// The split of text when it is not the name of an existing file (exists
// says) and the part after its last ":" is a number by the track-number rule
// (in range or not), with a non-empty path before it; nothing otherwise.
std::optional<ExeRecordName>
SplitExeRecordName(std::string_view text, const std::function<bool(const std::string&)>& exists);

// The record held by the file at path, of whatever kind, tag excluded:
// compiled in memory from a magic text, or read out of a record file or a
// track file. Every kind ends at the first 0xFFFF word after the fixed part,
// as the record is read once stored, so a bump word 65535 in a magic text
// ends its record there. A file that is not regular (a FIFO, a device) is
// read once, whole, and its kind told from those bytes. Nothing, after the
// message was shown through Ui() ("not a valid GP4 Magic file", "does NOT
// contain custom magic data", or, about a file that has not even the shape of
// a track file, that it is of no kind), when it holds none; file problems
// raise an IoError. kind, when given, is told the kind.
std::optional<fileio::Bytes> ReadMagicRecordFile(const std::string& path,
                                                 MagicFileKind* kind = nullptr);

// The built-in record of track (1 to 17) in the GP4.EXE at exePath, read
// through its track table. A file of another size or a table entry that
// cannot be read is refused with an Error naming why; file problems raise an
// IoError.
fileio::Bytes ReadExeRecord(const std::string& exePath, int track);
