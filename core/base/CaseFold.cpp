/*
 * Folds letter case one code point at a time, then compares and hashes names through that folding.
 * FoldCase binary-searches a sorted, compile-time-checked table of runs. FoldedCodePoints reads a
 * whole text as UTF-8 when all of it is valid, otherwise byte by byte through code page 1252,
 * folding each code point. SameTextIgnoringCase and FoldedHash take a byte-wise path when the text
 * is pure ASCII and the code point path otherwise. Both paths yield the same folded sequence, so
 * equal names hash alike.
 */
#include "core/base/CaseFold.h"

#include "core/base/Utf8.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// A run of code points that fold alike: every one of them by adding delta
// (step 1), or every other one, starting with first, to the code point after
// it (step 2, the upper and lower case letters alternating).
struct FoldRun {
    char32_t first;
    char32_t last;
    // Negative for runs whose lower case lies below them, as the -8 runs of Greek Extended.
    std::int32_t delta;
    // With step 2 only the code points at an even distance from first are changed.
    std::uint8_t step;
};

// Pairs(0x0100, 0x012F) sends 0x0100 to 0x0101 and leaves 0x0101, at an odd distance, as it is.
constexpr FoldRun Pairs(char32_t first, char32_t last) {
    return {first, last, 1, 2};
}
constexpr FoldRun Shift(char32_t first, char32_t last, std::int32_t delta) {
    return {first, last, delta, 1};
}
constexpr FoldRun To(char32_t from, char32_t to) {
    // A one-point run whose delta is the distance to its target: To(0x00B5, 0x03BC) has delta 956
    // - 181 = 775.
    return {from, from, static_cast<std::int32_t>(to) - static_cast<std::int32_t>(from), 1};
}

// Sorted by first code point, without overlaps.
constexpr FoldRun kFoldRuns[] = {
    // Basic Latin and Latin-1.
    Shift(0x0041, 0x005A, 32), To(0x00B5, 0x03BC), // micro sign
    Shift(0x00C0, 0x00D6, 32), Shift(0x00D8, 0x00DE, 32),
    // Latin Extended-A.
    Pairs(0x0100, 0x012F), Pairs(0x0132, 0x0137), Pairs(0x0139, 0x0148), Pairs(0x014A, 0x0177),
    To(0x0178, 0x00FF), Pairs(0x0179, 0x017E), To(0x017F, 0x0073), // long s
    // Latin Extended-B.
    To(0x0181, 0x0253), Pairs(0x0182, 0x0185), To(0x0186, 0x0254), To(0x0187, 0x0188),
    Shift(0x0189, 0x018A, 0x0256 - 0x0189), To(0x018B, 0x018C), To(0x018E, 0x01DD),
    To(0x018F, 0x0259), To(0x0190, 0x025B), To(0x0191, 0x0192), To(0x0193, 0x0260),
    To(0x0194, 0x0263), To(0x0196, 0x0269), To(0x0197, 0x0268), To(0x0198, 0x0199),
    To(0x019C, 0x026F), To(0x019D, 0x0272), To(0x019F, 0x0275), Pairs(0x01A0, 0x01A5),
    To(0x01A6, 0x0280), To(0x01A7, 0x01A8), To(0x01A9, 0x0283), To(0x01AC, 0x01AD),
    To(0x01AE, 0x0288), To(0x01AF, 0x01B0), Shift(0x01B1, 0x01B2, 0x028A - 0x01B1),
    To(0x01B3, 0x01B4), To(0x01B5, 0x01B6), To(0x01B7, 0x0292), To(0x01B8, 0x01B9),
    To(0x01BC, 0x01BD), To(0x01C4, 0x01C6), To(0x01C5, 0x01C6), To(0x01C7, 0x01C9),
    To(0x01C8, 0x01C9), To(0x01CA, 0x01CC), Pairs(0x01CB, 0x01DC), Pairs(0x01DE, 0x01EF),
    To(0x01F1, 0x01F3), To(0x01F2, 0x01F3), To(0x01F4, 0x01F5), To(0x01F6, 0x0195),
    To(0x01F7, 0x01BF), Pairs(0x01F8, 0x021F), To(0x0220, 0x019E), Pairs(0x0222, 0x0233),
    To(0x023A, 0x2C65), To(0x023B, 0x023C), To(0x023D, 0x019A), To(0x023E, 0x2C66),
    To(0x0241, 0x0242), To(0x0243, 0x0180), To(0x0244, 0x0289), To(0x0245, 0x028C),
    Pairs(0x0246, 0x024F),
    // Greek and Coptic.
    To(0x0345, 0x03B9), Pairs(0x0370, 0x0373), To(0x0376, 0x0377), To(0x037F, 0x03F3),
    To(0x0386, 0x03AC), Shift(0x0388, 0x038A, 37), To(0x038C, 0x03CC), Shift(0x038E, 0x038F, 63),
    Shift(0x0391, 0x03A1, 32), Shift(0x03A3, 0x03AB, 32), To(0x03C2, 0x03C3), // final sigma
    To(0x03CF, 0x03D7), To(0x03D0, 0x03B2), To(0x03D1, 0x03B8), To(0x03D5, 0x03C6),
    To(0x03D6, 0x03C0), Pairs(0x03D8, 0x03EF), To(0x03F0, 0x03BA), To(0x03F1, 0x03C1),
    To(0x03F4, 0x03B8), To(0x03F5, 0x03B5), To(0x03F7, 0x03F8), To(0x03F9, 0x03F2),
    To(0x03FA, 0x03FB), Shift(0x03FD, 0x03FF, -130),
    // Cyrillic and Cyrillic Supplement.
    Shift(0x0400, 0x040F, 80), Shift(0x0410, 0x042F, 32), Pairs(0x0460, 0x0481),
    Pairs(0x048A, 0x04BF), To(0x04C0, 0x04CF), Pairs(0x04C1, 0x04CE), Pairs(0x04D0, 0x052F),
    // Latin Extended Additional.
    Pairs(0x1E00, 0x1E95), To(0x1E9B, 0x1E61), To(0x1E9E, 0x00DF), // capital sharp s
    Pairs(0x1EA0, 0x1EFF),
    // Greek Extended.
    Shift(0x1F08, 0x1F0F, -8), Shift(0x1F18, 0x1F1D, -8), Shift(0x1F28, 0x1F2F, -8),
    Shift(0x1F38, 0x1F3F, -8), Shift(0x1F48, 0x1F4D, -8), To(0x1F59, 0x1F51), To(0x1F5B, 0x1F53),
    To(0x1F5D, 0x1F55), To(0x1F5F, 0x1F57), Shift(0x1F68, 0x1F6F, -8), Shift(0x1F88, 0x1F8F, -8),
    Shift(0x1F98, 0x1F9F, -8), Shift(0x1FA8, 0x1FAF, -8), Shift(0x1FB8, 0x1FB9, -8),
    Shift(0x1FBA, 0x1FBB, -74), To(0x1FBC, 0x1FB3), To(0x1FBE, 0x03B9), Shift(0x1FC8, 0x1FCB, -86),
    To(0x1FCC, 0x1FC3), Shift(0x1FD8, 0x1FD9, -8), Shift(0x1FDA, 0x1FDB, -100),
    Shift(0x1FE8, 0x1FE9, -8), Shift(0x1FEA, 0x1FEB, -112), To(0x1FEC, 0x1FE5),
    Shift(0x1FF8, 0x1FF9, -128), Shift(0x1FFA, 0x1FFB, -126), To(0x1FFC, 0x1FF3),
    // Letter-like symbols that are letters of these scripts.
    To(0x2126, 0x03C9), // ohm sign
    To(0x212A, 0x006B), // kelvin sign
    To(0x212B, 0x00E5), // angstrom sign
};

// FoldCase's upper_bound needs ascending runs that do not overlap. A table edit that breaks this
// stops the build through the static_assert below.
constexpr bool RunsAreSorted() {
    for (std::size_t i = 0; i < std::size(kFoldRuns); ++i) {
        if (kFoldRuns[i].first > kFoldRuns[i].last)
            return false;
        if (i > 0 && kFoldRuns[i - 1].last >= kFoldRuns[i].first)
            return false;
    }
    return true;
}
static_assert(RunsAreSorted());

// Code page 1252's bytes 0x80 to 0x9F; the rest are the Latin-1 code points.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

char32_t FoldCase(char32_t c) {
    // ASCII only has A to Z to fold, so the table is skipped.
    if (c < 0x80)
        return c >= U'A' && c <= U'Z' ? c + 32 : c;
    const FoldRun* end = std::end(kFoldRuns);
    // upper_bound finds the first run starting above c, so the run before it is the only one that
    // can hold c. For 0x0102 that is Pairs(0x0100, 0x012F).
    const FoldRun* run = std::upper_bound(std::begin(kFoldRuns), end, c,
                                          [](char32_t x, const FoldRun& r) { return x < r.first; });
    if (run == std::begin(kFoldRuns))
        return c;
    --run;
    // A point past the run's end stays unchanged: 0x00D7 follows Shift(0x00C0, 0x00D6, 32) and is
    // kept. So does an odd-offset point of a pairs run.
    if (c > run->last || (run->step == 2 && (c - run->first) % 2 != 0))
        return c;
    // 0x0102 lies at even distance 2 in its pairs run and becomes 0x0103.
    return static_cast<char32_t>(static_cast<std::int32_t>(c) + run->delta);
}

char32_t CodePointOfCp1252(unsigned char byte) {
    // Byte 0xC9 lies outside 0x80 to 0x9F and gives U+00C9 directly, which FoldCase turns into
    // U+00E9.
    return byte >= 0x80 && byte <= 0x9F ? kCp1252High[byte - 0x80] : byte;
}

bool FoldedCodePoints::Next(char32_t& c) {
    if (pos_ >= text_.size())
        return false;
    // The choice is made once for the whole text, so a single invalid sequence makes every byte be
    // read through code page 1252.
    if (utf8_) {
        // pos_ moves on by the count DecodeUtf8 gives back, so multi-byte characters yield one
        // code point each.
        pos_ += DecodeUtf8(text_, pos_, c);
    } else {
        c = CodePointOfCp1252(static_cast<unsigned char>(text_[pos_]));
        ++pos_;
    }
    c = FoldCase(c);
    return true;
}

namespace {

bool IsAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char32_t AsciiFold(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char32_t>(c + 32) : static_cast<char32_t>(c);
}

} // namespace

bool SameTextIgnoringCase(std::string_view a, std::string_view b) {
    // Identical bytes are equal under any reading.
    if (a == b)
        return true;
    // ASCII is valid UTF-8 whose code points are its bytes.
    if (IsAscii(a) && IsAscii(b)) {
        // Every ASCII byte is one code point, so texts of different length cannot match.
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (AsciiFold(a[i]) != AsciiFold(b[i]))
                return false;
        return true;
    }
    // Both sides step in lockstep. "É" in UTF-8 (bytes C3 89) and the single code page 1252 byte
    // C9 both yield U+00E9 and so compare equal.
    FoldedCodePoints x(a), y(b);
    char32_t cx, cy;
    for (;;) {
        const bool more = x.Next(cx);
        // One text ending before the other means a different count of code points.
        if (more != y.Next(cy))
            return false;
        if (!more)
            return true;
        if (cx != cy)
            return false;
    }
}

std::uint64_t FoldedHash(std::string_view text, std::uint64_t seed) {
    // h starts from the seed xored with a fixed constant. Each code point is xored in, multiplied
    // and shifted, and a final multiply and shift spread the bits.
    std::uint64_t h = seed ^ 0x9E3779B97F4A7C15u;
    const auto mix = [&h](char32_t c) {
        h ^= c;
        h *= 0xBF58476D1CE4E5B9u;
        h ^= h >> 31;
    };
    // ASCII is valid UTF-8, and FoldCase treats it as AsciiFold does, so this path mixes the same
    // code points as the other one. A name hashes alike whichever path it takes.
    if (IsAscii(text)) {
        for (const char c : text)
            mix(AsciiFold(c));
    } else {
        FoldedCodePoints points(text);
        for (char32_t c; points.Next(c);)
            mix(c);
    }
    h *= 0x94D049BB133111EBu;
    return h ^ (h >> 32);
}
