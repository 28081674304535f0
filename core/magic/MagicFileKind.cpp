/*
 * Tells a magic file's kind from its leading bytes and cuts the record out of a record file. The
 * header test runs before the tag test, so a file starting with the header line counts as text.
 * The record ends at the first terminator found on word positions after the fixed part.
 * SplitExeRecordName splits a "PATH:N" argument only when the whole text names no existing file.
 */
#include "core/magic/MagicFileKind.h"

#include "core/base/IntegerRule.h"
#include "core/base/IoError.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"

#include <algorithm>

HeaderLine ReadHeaderLine(std::span<const std::uint8_t> bytes, bool wholeFile) {
    std::size_t matched = 0;
    // CRs are dropped wherever they fall on the line, so a CR inside the header still matches; any
    // other byte after a full header and before LF fails it.
    for (std::uint8_t c : bytes) {
        if (c == '\n')
            return matched == kMagicTextHeader.size() ? HeaderLine::Is : HeaderLine::IsNot;
        if (c == '\r')
            continue;
        if (matched == kMagicTextHeader.size() || static_cast<char>(c) != kMagicTextHeader[matched])
            return HeaderLine::IsNot;
        ++matched;
    }
    // Bytes ran out inside the first line: a prefix of a longer file cannot tell yet, while a
    // whole file is judged on what it has.
    if (!wholeFile)
        return HeaderLine::Open;
    return matched == kMagicTextHeader.size() ? HeaderLine::Is : HeaderLine::IsNot;
}

namespace {

bool StartsWithHeaderLine(std::span<const std::uint8_t> file) {
    return ReadHeaderLine(file, true) == HeaderLine::Is;
}

bool StartsWithTag(std::span<const std::uint8_t> file) {
    return file.size() >= kMagicTag.size() &&
           std::equal(kMagicTag.begin(), kMagicTag.end(), file.begin());
}

} // namespace

MagicFileKind DetectMagicFileKind(std::span<const std::uint8_t> file) {
    if (StartsWithHeaderLine(file))
        return MagicFileKind::MagicText;
    if (StartsWithTag(file))
        return MagicFileKind::RecordFile;
    return MagicFileKind::TrackFile;
}

std::span<const std::uint8_t> RecordOfRecordFile(std::span<const std::uint8_t> file) {
    const std::size_t start = kMagicTag.size();
    // Words are counted from the tag's end, so with the 4-byte tag the first candidate is at 300,
    // then 302, 304 and on. A terminator right after the fixed part gives a 298-byte span.
    for (std::size_t pos = start + kMagicFixedSize;; pos += 2) {
        if (pos + 2 > file.size())
            throw IoError(IoError::kReadBeyondEnd);
        if (fileio::LoadU16(&file[pos]) == kMagicTerminator)
            return file.subspan(start, pos + 2 - start);
    }
}

std::optional<ExeRecordName>
SplitExeRecordName(std::string_view text, const std::function<bool(const std::string&)>& exists) {
    // The last colon splits, so "a:b:7" gives path "a:b" and number "7".
    const std::size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == text.size())
        return std::nullopt;
    // An existing file wins even when its name ends in ":N".
    if (exists(std::string(text)))
        return std::nullopt;
    const std::string_view number = text.substr(colon + 1);
    if (!ParseStrictInteger(number))
        return std::nullopt;
    return ExeRecordName{std::string(text.substr(0, colon)), std::string(number)};
}
