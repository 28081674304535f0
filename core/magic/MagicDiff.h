// What differs between two magic records: the values of the fixed part, line
// by line, and the bump tables as a unified list of the pairs only one side
// has.
#pragma once

#include "core/magic/MagicRecordValues.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct MagicValueDifference {
    int line = 0; // 1 to 139
    std::int32_t a = 0;
    std::int32_t b = 0;
    friend bool operator==(const MagicValueDifference&, const MagicValueDifference&) = default;
};

// One line of the bump tables' unified list: a pair that only side A has
// (removed) or only side B has (added), with its number (from 1) on that side.
struct MagicBumpChange {
    enum class Side { A, B };
    Side side = Side::A;
    std::size_t pair = 0;
    MagicBumpPair value;
    friend bool operator==(const MagicBumpChange&, const MagicBumpChange&) = default;
};

struct MagicDifferences {
    std::vector<MagicValueDifference> values; // in line order
    std::size_t bumpsA = 0;
    std::size_t bumpsB = 0;
    // In the order of the tables: where both sides changed at one place, the
    // pairs of A come before those of B.
    std::vector<MagicBumpChange> bumps;

    bool BumpTablesEqual() const { return bumps.empty(); }
    bool Equal() const { return values.empty() && bumps.empty(); }
};

// Compares a with b. The bump list is a shortest edit between the two tables
// (pairs common to both kept, the rest removed or added), computed exactly
// while the part between the common beginning and end is small enough
// (kMagicBumpDiffCells pairs of pairs); past that, the differing middle is
// listed as all of A's pairs removed, then all of B's added.
MagicDifferences DiffMagicRecords(const MagicRecordValues& a, const MagicRecordValues& b);

inline constexpr std::size_t kMagicBumpDiffCells = std::size_t{1} << 22;
