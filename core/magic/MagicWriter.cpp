/*
 * Renders a record as magic text. The output is the header, a blank line, then 139 padded value
 * lines, each with its description. After them come a blank line, the "[bumptable]" heading,
 * another blank line and one "first,second" line per bump pair.
 */
#include "core/magic/MagicWriter.h"

#include "core/base/PadString.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicRecordValues.h"

namespace {
constexpr const char* kEol = "\r\n";
constexpr std::size_t kValueWidth = 10;
} // namespace

std::string FormatMagicText(std::span<const std::uint8_t> record,
                            const DescriptionArray& descriptions) {
    const MagicRecordValues decoded = DecodeRecordValues(record);
    const MagicValues& values = decoded.values;

    std::string out;
    // Only a size estimate; the string grows past it when descriptions are long.
    out.reserve(140 * 40 + decoded.bumps.size() * 12);
    out += kMagicTextHeader;
    out += kEol;
    out += kEol;
    for (std::size_t k = 1; k <= kMagicValueLines; ++k) {
        out += PadString(std::to_string(values[k - 1]), kValueWidth, " ", true);
        out += "; ";
        // descriptions is indexed by line number from 1, so its index 0 is never read here.
        out += descriptions[k];
        out += kEol;
    }
    out += kEol;
    out += "[bumptable]";
    out += kEol;
    out += kEol;
    for (const MagicBumpPair& pair : decoded.bumps) {
        out += std::to_string(pair.first);
        out += ',';
        out += std::to_string(pair.second);
        out += kEol;
    }
    return out;
}
