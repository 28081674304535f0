/*
 * Reads a record's bytes into its values and bump pairs, and maps a value line back to its layout
 * group.
 */
#include "core/magic/MagicRecordValues.h"

#include "core/file/FileIO.h"

#include <cassert>

MagicRecordValues DecodeRecordValues(std::span<const std::uint8_t> record) {
    assert(record.size() >= kMagicFixedSize && "a magic record holds at least its fixed part");
    MagicRecordValues decoded;
    decoded.values = DecodeFixedPart(record.first<kMagicFixedSize>());
    // Whole words are counted, so a trailing odd byte is ignored. A 302-byte record has 151 words:
    // the pair at words 148 and 149 is taken, and word 150, the terminator, is not.
    const std::size_t words = record.size() / 2;
    decoded.bumps.reserve(words > kMagicFixedSize / 2 ? (words - kMagicFixedSize / 2) / 2 : 0);
    for (std::size_t w = kMagicFixedSize / 2; w + 1 < words; w += 2)
        decoded.bumps.push_back(
            {fileio::LoadU16(&record[2 * w]), fileio::LoadU16(&record[2 * w + 2])});
    return decoded;
}

const MagicGroup& GroupOfLine(int line) {
    for (const MagicGroup& g : kMagicGroups) {
        const int lines = static_cast<int>(g.items) * LinesPerItem(g.encoding);
        if (line >= g.firstLine && line < g.firstLine + lines)
            return g;
    }
    // Past the assert, in builds without asserts, an out-of-range line gets group J.
    assert(false && "a value line is numbered 1 to 139");
    return kMagicGroups.back();
}
