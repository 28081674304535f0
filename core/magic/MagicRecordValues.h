// A magic record read into its values: the 139 values of the fixed part, in
// line order, and the bump pairs. The bytes stay the stored form; this is the
// form that is compared and printed.
#pragma once

#include "core/magic/MagicLayout.h"

#include <cstdint>
#include <span>
#include <vector>

struct MagicBumpPair {
    std::uint16_t first = 0;
    std::uint16_t second = 0;
    friend bool operator==(const MagicBumpPair&, const MagicBumpPair&) = default;
};

struct MagicRecordValues {
    MagicValues values{}; // line k at index k - 1
    std::vector<MagicBumpPair> bumps;
    friend bool operator==(const MagicRecordValues&, const MagicRecordValues&) = default;
};

// The values of record (tag excluded, at least the 296-byte fixed part) and
// the bump pairs that follow it: pair k is the words 148 + 2k and 149 + 2k,
// taken while both lie inside record, so a terminator included in record is
// never a pair. record must hold at least its fixed part.
MagicRecordValues DecodeRecordValues(std::span<const std::uint8_t> record);

// The group (A to J) whose values include line, which must be 1 to 139,
// found in the layout table.
const MagicGroup& GroupOfLine(int line);
