// Magic records read into values, compared, and told apart by content.
#include "core/MagicSource.h"
#include "core/base/IoError.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicDiff.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using Pairs = std::vector<MagicBumpPair>;
using Side = MagicBumpChange::Side;

fileio::Bytes Of(const std::string& s) {
    return fileio::Bytes(s.begin(), s.end());
}

MagicRecordValues WithBumps(Pairs bumps) {
    MagicRecordValues r;
    r.bumps = std::move(bumps);
    return r;
}

// Applies the unified list to a's pairs: every pair of A it names is taken
// out, every pair of B put in, at the numbers given. Fails the test when a
// removed pair is not the one at its number in A.
Pairs Apply(const Pairs& a, const std::vector<MagicBumpChange>& changes) {
    Pairs out;
    std::size_t nextA = 0; // pairs of A copied or removed so far
    for (const MagicBumpChange& c : changes) {
        if (c.side == Side::A) {
            EXPECT_GE(c.pair, nextA + 1);
            while (nextA + 1 < c.pair)
                out.push_back(a[nextA++]);
            EXPECT_EQ(a.at(c.pair - 1), c.value);
            ++nextA;
        } else {
            while (out.size() + 1 < c.pair)
                out.push_back(a.at(nextA++));
            out.push_back(c.value);
        }
    }
    while (nextA < a.size())
        out.push_back(a[nextA++]);
    return out;
}

TEST(MagicRecordDecode, ValuesAndPairsOfTheBytes) {
    const fileio::Bytes tagged = *CompileMagicRecord(
        Of(MakeMagicText({-151, 104, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   0,    0,
                          0,    0,   0, 0, 0, -7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 255, 65535},
                         {"5,7", "65535,65535"})));
    // kMagicTag.size() is skipped because DecodeRecordValues takes the record without its tag, as
    // the compiler's output begins with it.
    const MagicRecordValues r = DecodeRecordValues(std::span(tagged).subspan(kMagicTag.size()));
    EXPECT_EQ(r.values[0], -151);
    EXPECT_EQ(r.values[1], 104);
    EXPECT_EQ(r.values[24], -7);
    EXPECT_EQ(r.values[34], 1);
    EXPECT_EQ(r.values[35], 255);
    EXPECT_EQ(r.values[36], 65535);
    // The terminator is never a pair, even after a pair of 0xFFFF words.
    EXPECT_EQ(r.bumps, (Pairs{{5, 7}, {65535, 65535}}));
    // Half a pair before the end is not a pair.
    EXPECT_TRUE(DecodeRecordValues(fileio::Bytes(kMagicFixedSize + 3, 0)).bumps.empty());
}

TEST(MagicRecordDecode, GroupOfEveryLineFollowsTheLayout) {
    const std::vector<std::pair<int, char>> edges{
        {1, 'A'},  {24, 'A'}, {25, 'B'}, {26, 'C'},  {33, 'C'},  {34, 'D'},
        {35, 'E'}, {36, 'E'}, {37, 'F'}, {73, 'F'},  {74, 'G'},  {77, 'G'},
        {78, 'H'}, {81, 'H'}, {82, 'I'}, {101, 'I'}, {102, 'J'}, {139, 'J'}};
    for (const auto& [line, group] : edges)
        EXPECT_EQ(GroupOfLine(line).name, group) << line;
}

// Where assertions are live (the sanitizer and fuzz builds), a caller that
// breaks a precondition stops at once instead of reading past the bytes.
#ifndef NDEBUG
TEST(MagicRecordDecodeDeathTest, PreconditionsStopTheProgram) {
    // One byte short of the fixed part is the smallest input that breaks the size precondition.
    EXPECT_DEATH(DecodeRecordValues(fileio::Bytes(kMagicFixedSize - 1, 0)), "fixed part");
    EXPECT_DEATH(GroupOfLine(0), "numbered 1 to 139");
    EXPECT_DEATH(GroupOfLine(140), "numbered 1 to 139");
}
#endif

TEST(MagicDiff, ValuesInLineOrder) {
    MagicRecordValues a, b;
    a.values[138] = 1;
    b.values[0] = -151;
    b.values[138] = 2;
    const MagicDifferences d = DiffMagicRecords(a, b);
    EXPECT_EQ(d.values, (std::vector<MagicValueDifference>{{1, 0, -151}, {139, 1, 2}}));
    // Only values differ here, so the bump tables still count as equal while the records as a
    // whole do not.
    EXPECT_TRUE(d.BumpTablesEqual());
    EXPECT_FALSE(d.Equal());
    EXPECT_TRUE(DiffMagicRecords(a, a).Equal());
}

TEST(MagicDiff, BumpTablesAsAUnifiedList) {
    struct Case {
        const char* what;
        Pairs a, b;
        std::vector<MagicBumpChange> expected;
    };
    // In each expected change, the pair number counts in A for removals and in the edited result
    // for additions. "changed" therefore gives A 2 and then B 2, and "two places" adds at 1 in B
    // before removing 2 of A.
    const std::vector<Case> cases{
        {"equal", {{1, 1}, {2, 2}}, {{1, 1}, {2, 2}}, {}},
        {"added in the middle", {{1, 1}, {2, 2}}, {{1, 1}, {9, 9}, {2, 2}}, {{Side::B, 2, {9, 9}}}},
        {"removed at the start", {{1, 1}, {2, 2}}, {{2, 2}}, {{Side::A, 1, {1, 1}}}},
        {"changed",
         {{1, 1}, {2, 2}, {3, 3}},
         {{1, 1}, {2, 5}, {3, 3}},
         {{Side::A, 2, {2, 2}}, {Side::B, 2, {2, 5}}}},
        {"a repeated pair removed",
         {{4, 4}, {4, 4}, {4, 4}},
         {{4, 4}, {4, 4}},
         {{Side::A, 3, {4, 4}}}},
        {"two places",
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         {{0, 0}, {1, 1}, {3, 3}, {4, 5}},
         {{Side::B, 1, {0, 0}}, {Side::A, 2, {2, 2}}, {Side::A, 4, {4, 4}}, {Side::B, 4, {4, 5}}}},
        {"from none", {}, {{7, 7}}, {{Side::B, 1, {7, 7}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MagicDifferences d = DiffMagicRecords(WithBumps(c.a), WithBumps(c.b));
        EXPECT_EQ(d.bumps, c.expected);
        EXPECT_EQ(d.bumpsA, c.a.size());
        EXPECT_EQ(d.bumpsB, c.b.size());
        // Replaying the list over A must rebuild B exactly. This checks that pair numbers and
        // order agree, beyond the list matching the expected one.
        EXPECT_EQ(Apply(c.a, d.bumps), c.b);
    }
}

TEST(MagicDiff, RandomTablesEditIntoEachOther) {
    // A fixed seed keeps every run on the same 200 table pairs, so a failing round number can be
    // reproduced.
    std::mt19937 rng(13);
    for (int round = 0; round < 200; ++round) {
        auto make = [&](std::size_t n) {
            Pairs p(n);
            for (auto& x : p)
                x = {static_cast<std::uint16_t>(rng() % 4), static_cast<std::uint16_t>(rng() % 2)};
            return p;
        };
        const Pairs a = make(rng() % 30), b = make(rng() % 30);
        const MagicDifferences d = DiffMagicRecords(WithBumps(a), WithBumps(b));
        ASSERT_EQ(Apply(a, d.bumps), b) << "round " << round;
        // A shortest edit keeps a longest common subsequence of pairs.
        std::vector<std::vector<std::size_t>> common(a.size() + 1,
                                                     std::vector<std::size_t>(b.size() + 1, 0));
        for (std::size_t i = 1; i <= a.size(); ++i)
            for (std::size_t j = 1; j <= b.size(); ++j)
                common[i][j] = a[i - 1] == b[j - 1] ? common[i - 1][j - 1] + 1
                                                    : std::max(common[i - 1][j], common[i][j - 1]);
        // The length of a shortest edit is |a| + |b| minus twice the longest common subsequence.
        // For example, a of 3 and b of 2 sharing 2 pairs need exactly 1 change.
        EXPECT_EQ(d.bumps.size(), a.size() + b.size() - 2 * common[a.size()][b.size()])
            << "round " << round;
    }
}

TEST(MagicDiff, TablesTooLargeToMatchStillEditIntoEachOther) {
    // Beyond kMagicBumpDiffCells the differing middle is replaced whole.
    Pairs a, b;
    for (std::uint16_t i = 0; i < 3000; ++i) {
        a.push_back({i, 1});
        b.push_back({i, 2});
    }
    a.insert(a.begin(), {9, 9});
    b.insert(b.begin(), {9, 9});
    // The shared first pair {9,9} is outside the compared middle, which leaves 3000 by 3000 =
    // 9,000,000 cells. This must exceed the limit for the whole-replacement path to be taken.
    ASSERT_GT((a.size() - 1) * (b.size() - 1), kMagicBumpDiffCells);
    const MagicDifferences d = DiffMagicRecords(WithBumps(a), WithBumps(b));
    // All 3000 middle pairs of A are removed and all 3000 of B added, giving 6000 changes.
    EXPECT_EQ(d.bumps.size(), 6000u);
    // The first removal is A's pair 2, because pair 1 is the kept {9,9}. The last addition lands
    // at 3001, which is B's final position.
    EXPECT_EQ(d.bumps.front(), (MagicBumpChange{Side::A, 2, {0, 1}}));
    EXPECT_EQ(d.bumps.back(), (MagicBumpChange{Side::B, 3001, {2999, 2}}));
    EXPECT_EQ(Apply(a, d.bumps), b);
}

TEST(MagicSourceKind, ToldByContent) {
    struct Case {
        const char* what;
        std::string bytes;
        MagicFileKind kind;
    };
    const std::vector<Case> cases{
        {"header, CR LF", "[GP4 magic file]\r\n\r\n1;x\r\n", MagicFileKind::MagicText},
        {"header, LF", "[GP4 magic file]\n", MagicFileKind::MagicText},
        {"header alone", "[GP4 magic file]", MagicFileKind::MagicText},
        {"header with a lone CR inside", "[GP4 magic\r file]\n", MagicFileKind::MagicText},
        {"header with a trailing blank", "[GP4 magic file] \r\n", MagicFileKind::TrackFile},
        {"header in lower case", "[gp4 magic file]\r\n", MagicFileKind::TrackFile},
        {"header cut short", "[GP4 magic", MagicFileKind::TrackFile},
        {"the tag", "MA03", MagicFileKind::RecordFile},
        {"the tag and more", std::string("MA03\0\1", 6), MagicFileKind::RecordFile},
        {"empty", "", MagicFileKind::TrackFile},
        {"a track header", std::string(32, '\0'), MagicFileKind::TrackFile},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectMagicFileKind(Of(c.bytes)), c.kind) << c.what;
    // The kind agrees with what the compiler accepts.
    for (const Case& c : cases) {
        // Only the cases detected as magic text are fed to the compiler, and each must compile, so
        // detection never promises a text the compiler refuses.
        if (c.kind == MagicFileKind::MagicText) {
            EXPECT_TRUE(CompileMagicRecord(Of(c.bytes))) << c.what;
        }
    }
}

TEST(MagicSourceKind, RecordOfARecordFileEndsAtItsTerminator) {
    fileio::Bytes file = MakeTaggedRecord(3, {{5, 7}});
    // The record's length counts from after the tag through the terminator. The four trailing
    // bytes appended next must not be included.
    const std::size_t length = file.size() - kMagicTag.size();
    file.insert(file.end(), {1, 2, 3, 4});
    const auto record = RecordOfRecordFile(file);
    EXPECT_EQ(record.size(), length);
    // The record is a view into the file's own buffer, starting just after the tag, so it lives
    // only as long as file does.
    EXPECT_EQ(record.data(), file.data() + kMagicTag.size());

    fileio::Bytes cut = MakeTaggedRecord(3, {{5, 7}});
    cut.resize(cut.size() - 2);
    // A record cut inside its terminator, or a tag with nothing after it, is reported as reading
    // beyond the end rather than returned short.
    EXPECT_EQ(IoCodeOf([&] { RecordOfRecordFile(cut); }), IoError::kReadBeyondEnd);
    EXPECT_EQ(IoCodeOf([&] { RecordOfRecordFile(Of("MA03")); }), IoError::kReadBeyondEnd);
}

TEST(MagicSourceKind, BuiltInRecordNames) {
    // The predicate says no file of the full name exists, so every case is judged on its text
    // alone.
    const auto none = [](const std::string&) { return false; };
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, std::string>> split;
    };
    // The split is at the last colon, so a drive letter in the path stays in the path part. The
    // number after it may be decimal or 0x hex. Letters, a trailing blank, an empty number or an
    // empty path give no split.
    const std::vector<Case> cases{
        {"GP4.EXE:17", std::pair<std::string, std::string>{"GP4.EXE", "17"}},
        {"C:\\GP4\\GP4.EXE:0x11", std::pair<std::string, std::string>{"C:\\GP4\\GP4.EXE", "0x11"}},
        {"dir/GP4.EXE:18", std::pair<std::string, std::string>{"dir/GP4.EXE", "18"}},
        {"GP4.EXE:seven", std::nullopt},
        {"GP4.EXE:5 ", std::nullopt},
        {"GP4.EXE:", std::nullopt},
        {":5", std::nullopt},
        {"track.dat", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto got = SplitExeRecordName(c.text, none);
        ASSERT_EQ(got.has_value(), c.split.has_value()) << c.text;
        if (got) {
            EXPECT_EQ(got->exePath, c.split->first) << c.text;
            EXPECT_EQ(got->track, c.split->second) << c.text;
        }
    }
    // An existing file of that name is the file.
    EXPECT_FALSE(SplitExeRecordName("odd:5", [](const std::string& s) { return s == "odd:5"; }));
}

} // namespace
