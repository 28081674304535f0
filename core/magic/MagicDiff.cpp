/*
 * Compares two decoded magic records: the fixed-part values line by line, then the bump tables.
 * For the tables, the common head and tail are trimmed first, and DiffMiddle runs a
 * longest-common-subsequence edit on what is left. DiffMiddle fills its table from the end
 * backwards, then walks it from the start. It emits removals and additions through Removed and
 * Added, which number pairs from 1 in the whole table.
 */
#include "core/magic/MagicDiff.h"

#include <algorithm>
#include <cstdint>

namespace {

using Pairs = std::vector<MagicBumpPair>;
using Side = MagicBumpChange::Side;

void Removed(std::vector<MagicBumpChange>& out, const Pairs& a, std::size_t i) {
    // i is already an index into the whole table, since callers pass a0 + i, so the stored number
    // i + 1 counts from the table's first pair.
    out.push_back({Side::A, i + 1, a[i]});
}
void Added(std::vector<MagicBumpChange>& out, const Pairs& b, std::size_t j) {
    out.push_back({Side::B, j + 1, b[j]});
}

// The edit for a[a0, a1) against b[b0, b1) by the longest common
// subsequence; at each place, removals before additions.
void DiffMiddle(const Pairs& a, std::size_t a0, std::size_t a1, const Pairs& b, std::size_t b0,
                std::size_t b1, std::vector<MagicBumpChange>& out) {
    const std::size_t n = a1 - a0;
    const std::size_t m = b1 - b0;
    // Dividing instead of multiplying keeps n * m from overflowing: with m = 4096, any n above
    // 1024 (2^22 / 4096) falls back to listing every pair of A removed, then every pair of B
    // added.
    if (n == 0 || m == 0 || n > kMagicBumpDiffCells / m) {
        for (std::size_t i = a0; i < a1; ++i)
            Removed(out, a, i);
        for (std::size_t j = b0; j < b1; ++j)
            Added(out, b, j);
        return;
    }
    // lcs[i][j]: the longest common subsequence of a[a0+i ..] and b[b0+j ..].
    const std::size_t width = m + 1;
    // One extra row and column of zeros stand for the empty suffixes, so the recurrence reads
    // lcs[n][j] and lcs[i][m] with no special case.
    std::vector<std::uint32_t> lcs((n + 1) * width, 0);
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            lcs[i * width + j] = a[a0 + i] == b[b0 + j]
                                     ? lcs[(i + 1) * width + j + 1] + 1
                                     : std::max(lcs[(i + 1) * width + j], lcs[i * width + j + 1]);
    std::size_t i = 0, j = 0;
    while (i < n || j < m) {
        if (i < n && j < m && a[a0 + i] == b[b0 + j]) {
            ++i;
            ++j;
        } else if (j == m || (i < n && lcs[(i + 1) * width + j] >= lcs[i * width + j + 1])) {
            Removed(out, a, a0 + i++);
        } else {
            Added(out, b, b0 + j++);
        }
    }
}

} // namespace

MagicDifferences DiffMagicRecords(const MagicRecordValues& a, const MagicRecordValues& b) {
    MagicDifferences d;
    // Both records hold 139 values, so k covers every line and the reported line is k + 1.
    for (std::size_t k = 0; k < a.values.size(); ++k)
        if (a.values[k] != b.values[k])
            d.values.push_back({static_cast<int>(k + 1), a.values[k], b.values[k]});

    d.bumpsA = a.bumps.size();
    d.bumpsB = b.bumps.size();
    // The common beginning and end are left out before the pairs are matched.
    std::size_t head = 0;
    while (head < d.bumpsA && head < d.bumpsB && a.bumps[head] == b.bumps[head])
        ++head;
    std::size_t tail = 0;
    // Bounding tail by the sizes less head keeps it from overlapping the head: for A = [x] and B =
    // [x, x], head is 1, tail is 0, and the middle is B's pair 2 added.
    while (tail < d.bumpsA - head && tail < d.bumpsB - head &&
           a.bumps[d.bumpsA - 1 - tail] == b.bumps[d.bumpsB - 1 - tail])
        ++tail;
    DiffMiddle(a.bumps, head, d.bumpsA - tail, b.bumps, head, d.bumpsB - tail, d.bumps);
    return d;
}
