// The kind of file a magic record comes from, told by its content rather than
// its name: a magic text file starts with its header line, a record file
// (written by the compiler) with the tag, and anything else is taken for a
// track file holding a stored record. A built-in record of GP4.EXE is named
// "PATH:N".
#pragma once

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

// The first line of bytes as the compiler reads it (up to LF, lone CRs
// dropped) compared with the magic text header: Open while bytes, the
// beginning of a longer file (wholeFile false), end inside that line.
enum class HeaderLine { Is, IsNot, Open };
HeaderLine ReadHeaderLine(std::span<const std::uint8_t> bytes, bool wholeFile);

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
