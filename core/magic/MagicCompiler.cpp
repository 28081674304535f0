/*
 * Compiles the bytes of a magic text into the tagged record. Compile checks the header and reads
 * 139 value lines, then encodes them after the tag. It skips three lines and appends every further
 * non-empty line as two 16-bit words, ending with the terminator. On the way it notes the first
 * line whose pair holds 0xFFFF: CompileMagicRecord ignores that note, while CompileStorableRecord
 * refuses on it.
 */
#include "core/magic/MagicCompiler.h"

#include "core/base/Format.h"
#include "core/base/IntegerRule.h"
#include "core/base/Messages.h"
#include "core/base/Refusal.h"
#include "core/magic/MagicLayout.h"

#include <string_view>
#include <utility>

namespace {

constexpr std::uint8_t kCtrlZ = 0x1A;

class LineReader {
  public:
    explicit LineReader(std::span<const std::uint8_t> text) : text_(text) {}

    bool AtEnd() const { return pos_ >= text_.size(); }
    // Next reads up to and including the LF, so this test only ever sees the first byte of a line.
    bool AtCtrlZ() const { return !AtEnd() && text_[pos_] == kCtrlZ; }
    // The number (from 1) of the line Next gave last.
    int LineNumber() const { return line_; }

    // The next line without its ending; lone CRs are dropped. Empty past the end.
    std::string Next() {
        ++line_;
        std::string line;
        while (pos_ < text_.size()) {
            char c = static_cast<char>(text_[pos_++]);
            if (c == '\n')
                break;
            if (c != '\r')
                line += c;
        }
        return line;
    }

  private:
    std::span<const std::uint8_t> text_;
    std::size_t pos_ = 0;
    int line_ = 0;
};

// Every byte up to 32 is trimmed, which covers blanks and control characters.
std::string_view TrimControl(std::string_view s) {
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32)
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32)
        s.remove_suffix(1);
    return s;
}

// "  12 ; label" gives "12". A line without ";", including the empty lines past the end, gives 0.
std::int32_t ValueOfLine(std::string_view line) {
    auto semicolon = line.find(';');
    if (semicolon == std::string_view::npos)
        return 0; // no ";": the value text is empty
    return ParseMagicInteger(TrimControl(line.substr(0, semicolon)));
}

void AppendU16(fileio::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// The compiled record, and in endsTable the line of the first bump pair that
// holds the word 0xFFFF (0 when none does).
std::optional<fileio::Bytes> Compile(std::span<const std::uint8_t> text, int& endsTable) {
    endsTable = 0;
    LineReader reader(text);
    if (reader.Next() != kMagicTextHeader)
        return std::nullopt;
    reader.Next();

    MagicValues values{};
    for (auto& v : values)
        v = ValueOfLine(reader.Next());

    fileio::Bytes out(kMagicTag.begin(), kMagicTag.end());
    out.resize(kMagicTag.size() + kMagicFixedSize);
    EncodeFixedPart(values, std::span<std::uint8_t, kMagicFixedSize>(out.data() + kMagicTag.size(),
                                                                     kMagicFixedSize));

    // These three lines are skipped without being read.
    for (int i = 0; i < 3; ++i)
        reader.Next();

    while (!reader.AtEnd() && !reader.AtCtrlZ()) {
        std::string line = reader.Next();
        if (line.empty())
            continue;
        std::string_view view(line);
        auto comma = view.find(',');
        // Without a comma, the whole line is the second word and the first is empty text.
        std::string_view first =
            comma == std::string_view::npos ? std::string_view() : view.substr(0, comma);
        std::string_view second = comma == std::string_view::npos ? view : view.substr(comma + 1);
        // The cast keeps the low 16 bits, so -1 and 65535 both become 0xFFFF.
        const auto firstWord = static_cast<std::uint16_t>(ParseMagicInteger(first));
        const auto secondWord = static_cast<std::uint16_t>(ParseMagicInteger(second));
        // Only the first such line is recorded; later pairs are still encoded.
        if (endsTable == 0 && (firstWord == kMagicTerminator || secondWord == kMagicTerminator))
            endsTable = reader.LineNumber();
        AppendU16(out, firstWord);
        AppendU16(out, secondWord);
    }
    AppendU16(out, kMagicTerminator);
    return out;
}

} // namespace

std::optional<fileio::Bytes> CompileMagicRecord(std::span<const std::uint8_t> text) {
    int endsTable = 0;
    return Compile(text, endsTable);
}

Refusable<fileio::Bytes> CompileStorableRecord(std::span<const std::uint8_t> text) {
    int endsTable = 0;
    std::optional<fileio::Bytes> record = Compile(text, endsTable);
    if (!record)
        return Refusal(msg::kNotMagicFile);
    if (endsTable != 0)
        return Refusal(Format(msg::kBumpWordEndsTable, endsTable));
    return std::move(*record);
}
