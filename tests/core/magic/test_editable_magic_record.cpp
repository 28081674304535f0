// The editable magic record: checked values and pairs, strict parsing, undo
// and redo, and the bytes it gives; and the insertion of a record from memory.
#include "core/InsertMagicData.h"
#include "core/base/Messages.h"
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicRecordValues.h"
#include "core/magic/MagicWriter.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <random>

namespace {

// These are held as 64-bit numbers, so min - 1 and max + 1 below do not overflow: for example max
// + 1 is 2147483648.
constexpr std::int64_t kI32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kI32Max = std::numeric_limits<std::int32_t>::max();

// The range each group's slots hold, written out here from the record's
// description rather than read from the code under test.
MagicValueRange ExpectedRange(char group) {
    // A group letter not listed here takes the whole signed 32-bit range.
    switch (group) {
    case 'A':
    case 'C':
        return {-151, 104};
    case 'E':
        return {0, 255};
    case 'F':
    case 'H':
    case 'J':
        return {0, 65535};
    default:
        return {kI32Min, kI32Max};
    }
}

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// The value of line as the record's bytes hold it, decoded independently of
// the editable record.
std::int32_t StoredValue(const EditableMagicRecord& r, int line) {
    return DecodeRecordValues(r.RecordBytes()).values[static_cast<std::size_t>(line - 1)];
}

// Turns a list of plain int pairs into MagicBumpPair values with 16-bit words, so tests can write
// {{1, 2}}.
std::vector<MagicBumpPair> Pairs(std::initializer_list<std::pair<int, int>> list) {
    std::vector<MagicBumpPair> out;
    for (auto [a, b] : list)
        out.push_back({static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b)});
    return out;
}

} // namespace

// For each of the 139 lines, both limits are accepted by SetValue and by ParseValueForLine. One
// past either limit is refused with a message that names the line and its range, and the stored
// value is kept.
TEST(EditableMagicRecord, EveryLineTakesItsLimitsAndRefusesJustPastThem) {
    for (int line = 1; line <= 139; ++line) {
        SCOPED_TRACE(line);
        const MagicValueRange want = ExpectedRange(GroupOfLine(line).name);
        const MagicValueRange got = RangeOfLine(line);
        EXPECT_EQ(got.min, want.min);
        EXPECT_EQ(got.max, want.max);

        EditableMagicRecord r;
        for (std::int64_t v : {want.min, want.max}) {
            // SetValue returns an empty optional when it accepts the value and a Refusal when it
            // does not.
            EXPECT_FALSE(r.SetValue(line, v));
            EXPECT_EQ(r.Value(line), v);
            EXPECT_EQ(StoredValue(r, line), v); // stored without wrapping
            Refusable<std::int32_t> typed = ParseValueForLine(line, std::to_string(v));
            ASSERT_TRUE(typed) << typed.refusal().Message();
            EXPECT_EQ(*typed, v);
        }
        // This is the value left by the last accepted set, the line's maximum, which every refused
        // set must preserve.
        const std::int32_t kept = r.Value(line);
        for (std::int64_t v : {want.min - 1, want.max + 1}) {
            std::optional<Refusal> refused = r.SetValue(line, v);
            ASSERT_TRUE(refused) << v;
            const std::string m = refused->Message();
            EXPECT_TRUE(Contains(m, "Line " + std::to_string(line) + " ")) << m;
            EXPECT_TRUE(Contains(m, std::to_string(want.min) + " to " + std::to_string(want.max)))
                << m;
            EXPECT_EQ(r.Value(line), kept);
            Refusable<std::int32_t> typed = ParseValueForLine(line, std::to_string(v));
            ASSERT_FALSE(typed) << v;
            EXPECT_TRUE(Contains(typed.refusal().Message(), "Line " + std::to_string(line) + " "));
        }
    }
}

#ifndef NDEBUG
// These run only in builds without NDEBUG. A line outside 1 to 139 passed to RangeOfLine or Value
// ends the process. ParseValueForLine, by contrast, returns a refusal for such lines, as the loop
// at the end of the next test shows.
TEST(EditableMagicRecordDeathTest, ALineOutsideTheRecordIsACallersMistake) {
    EXPECT_DEATH(RangeOfLine(0), "numbered 1 to 139");
    EXPECT_DEATH(RangeOfLine(140), "numbered 1 to 139");
    EXPECT_DEATH(EditableMagicRecord().Value(140), "numbered 1 to 139");
}
#endif

TEST(EditableMagicRecord, ValuesTypedAreOneWholeNumberOrRefused) {
    struct Case {
        int line;
        const char* text;
        std::optional<std::int32_t> value;
    };
    // Line 1: pair word; 35: group E byte; 37: unsigned 16-bit; 25: signed 32-bit.
    const Case cases[] = {
        {37, "12", 12},
        {37, "12x", std::nullopt},
        {37, "abc", std::nullopt},
        {37, "", std::nullopt},
        {37, "   ", std::nullopt},
        {37, " \t7 \t", 7},
        {37, "+5", 5},
        {37, "- 5", std::nullopt},
        {37, "1 2", std::nullopt},
        {37, "12;", std::nullopt},
        {37, "$1F", 31},
        {37, "0x1f", 31},
        {37, "0X1F", 31},
        {37, "x1F", 31},
        {37, "0x", std::nullopt},
        {37, "$", std::nullopt},
        {37, "$-1", std::nullopt},
        {37, "$FFFF", 65535},
        {37, "$10000", std::nullopt},
        {37, "70000", std::nullopt},
        {37, "-1", std::nullopt},
        {37, "-0", 0},
        {1, "-0", 0},
        {1, "-151", -151},
        {1, "-152", std::nullopt},
        {1, "$68", 104},
        {1, "$69", std::nullopt},
        {35, "255", 255},
        {35, "256", std::nullopt},
        {25, "$FFFFFFFF", -1},
        {25, "$80000000", static_cast<std::int32_t>(kI32Min)},
        {25, "-2147483648", static_cast<std::int32_t>(kI32Min)},
        {25, "2147483648", std::nullopt},
        {25, "4294967296", std::nullopt},
        {25, "$100000000", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "line " << c.line << " " << testsupport::Quoted(c.text));
        Refusable<std::int32_t> got = ParseValueForLine(c.line, c.text);
        if (c.value) {
            ASSERT_TRUE(got) << got.refusal().Message();
            EXPECT_EQ(*got, *c.value);
        } else {
            ASSERT_FALSE(got);
            const std::string m = got.refusal().Message();
            const MagicValueRange r = RangeOfLine(c.line);
            EXPECT_TRUE(Contains(m, "Line " + std::to_string(c.line) + " ")) << m;
            EXPECT_TRUE(Contains(m, std::to_string(r.min) + " to " + std::to_string(r.max))) << m;
            // The refusal quotes the text exactly as it was typed.
            EXPECT_TRUE(Contains(m, std::string("\"") + c.text + "\"")) << m;
        }
    }
    // Lines outside the record are refused here, with the number in the message, rather than
    // ending the process.
    for (int line : {0, 140, -1}) {
        Refusable<std::int32_t> got = ParseValueForLine(line, "1");
        ASSERT_FALSE(got);
        EXPECT_TRUE(Contains(got.refusal().Message(), std::to_string(line))) << line;
    }
}

// A bump word must lie between 0 and 65534. 65535 gets its own message, while anything else
// outside 16 bits gets a plain refusal.
TEST(EditableMagicRecord, BumpWordsStopShortOfTheTerminator) {
    const std::pair<const char*, std::optional<std::uint16_t>> words[] = {
        {"0", 0},      {"65534", 65534},  {"$FFFE", 65534}, {" 12 ", 12},
        {"65535", {}}, {"$FFFF", {}},     {"0xffff", {}},   {"65536", {}},
        {"-1", {}},    {"$FFFFFFFF", {}}, {"", {}},         {"7a", {}},
    };
    for (const auto& [text, want] : words) {
        SCOPED_TRACE(testsupport::Quoted(text));
        Refusable<std::uint16_t> got = ParseBumpWord(text);
        if (want) {
            ASSERT_TRUE(got) << got.refusal().Message();
            EXPECT_EQ(*got, *want);
        } else {
            ASSERT_FALSE(got);
        }
    }
    // 65535 itself is refused with the reason, whatever its spelling.
    for (const char* text : {"65535", "$FFFF", "0xFFFF"})
        EXPECT_EQ(ParseBumpWord(text).refusal().Message(), msg::kBumpWordIsTerminator) << text;
}

TEST(EditableMagicRecord, PairTextsParseLineByLineAndNameTheFirstBadLine) {
    Refusable<std::vector<MagicBumpPair>> ok = ParseBumpPairs("1,2\r\n\r\n 3 , 4\n  \n5,65534");
    ASSERT_TRUE(ok) << ok.refusal().Message();
    EXPECT_EQ(*ok, Pairs({{1, 2}, {3, 4}, {5, 65534}}));
    // The byte order mark a Windows editor may write first is no part of line 1.
    Refusable<std::vector<MagicBumpPair>> marked = ParseBumpPairs("\xEF\xBB\xBF"
                                                                  "7,8\r\n");
    ASSERT_TRUE(marked) << marked.refusal().Message();
    EXPECT_EQ(*marked, Pairs({{7, 8}}));
    EXPECT_FALSE(ParseBumpPairs("7,8\n\xEF\xBB\xBF"
                                "9,9\n")); // only at the start
    Refusable<std::vector<MagicBumpPair>> none = ParseBumpPairs("");
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());

    const std::pair<const char*, int> bad[] = {
        {"1,2\n3\n", 2},  {"1,2,3\r\n", 1}, {"1,2\r\n\r\n4,65535\r\n9,x", 3},
        {"1,2\n,5\n", 2}, {"1;2\n", 1},     {"1,2\n3,4\n5,6\n7,-1", 4},
    };
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(testsupport::Quoted(text));
        Refusable<std::vector<MagicBumpPair>> got = ParseBumpPairs(text);
        ASSERT_FALSE(got);
        EXPECT_TRUE(Contains(got.refusal().Message(), "Line " + std::to_string(line) + " "))
            << got.refusal().Message();
    }
    EXPECT_TRUE(Contains(ParseBumpPairs("4,65535").refusal().Message(), "65535"));

    const std::vector<MagicBumpPair> pairs = Pairs({{0, 65534}, {17, 4}});
    // Every pair, the last included, is followed by CR LF, and an empty table formats as "". The
    // result parses back to the same pairs.
    EXPECT_EQ(FormatBumpPairs(pairs), "0,65534\r\n17,4\r\n");
    EXPECT_EQ(FormatBumpPairs({}), "");
    EXPECT_EQ(*ParseBumpPairs(FormatBumpPairs(pairs)), pairs);
}

// Every pair is checked before anything changes. A true result is a refusal. A batch with a bad
// last pair inserts nothing, so no undo step is recorded and the record is not modified.
TEST(EditableMagicRecord, EveryBumpCallRefusesTheWord65535AndChangesNothing) {
    EditableMagicRecord r(MagicRecordValues{{}, Pairs({{1, 2}, {3, 4}})});
    const MagicRecordValues before = r.Record();
    for (MagicBumpPair bad :
         {MagicBumpPair{65535, 0}, MagicBumpPair{0, 65535}, MagicBumpPair{65535, 65535}}) {
        EXPECT_TRUE(r.SetBump(0, bad));
        const std::vector<MagicBumpPair> batch{{5, 6}, {7, 8}, bad};
        EXPECT_TRUE(r.InsertBumps(1, batch)); // the good pairs before it are not inserted either
        EXPECT_TRUE(r.InsertBumps(2, batch));
        EXPECT_TRUE(r.ReplaceBumps(batch));
    }
    EXPECT_EQ(r.Record(), before);
    EXPECT_FALSE(r.CanUndo());
    EXPECT_FALSE(r.Modified());

    // The largest storable word passes everywhere.
    EXPECT_FALSE(r.SetBump(1, {65534, 65534}));
    EXPECT_FALSE(r.InsertBumps(2, Pairs({{65534, 0}})));
    EXPECT_EQ(r.Bumps(), Pairs({{1, 2}, {65534, 65534}, {65534, 0}}));
    // Indices past the table are refused, naming the pair from 1.
    std::optional<Refusal> past = r.SetBump(3, {1, 1});
    ASSERT_TRUE(past);
    EXPECT_TRUE(Contains(past->Message(), "4")) << past->Message();
    EXPECT_TRUE(r.InsertBumps(4, Pairs({{1, 1}})));
    EXPECT_EQ(r.Bumps().size(), 3u);
}

TEST(EditableMagicRecord, SetValuesIsAllOrNoneAndOneStep) {
    EditableMagicRecord r;
    const std::vector<std::pair<int, std::int64_t>> mixed{{40, 12}, {1, -152}, {82, -5}};
    std::optional<Refusal> refused = r.SetValues(mixed);
    ASSERT_TRUE(refused);
    EXPECT_TRUE(Contains(refused->Message(), "Line 1 "));
    EXPECT_EQ(r.Value(40), 0);
    EXPECT_FALSE(r.CanUndo());

    const std::vector<std::pair<int, std::int64_t>> good{{82, -5}, {40, 7}, {40, 12}, {3, 0}};
    EXPECT_FALSE(r.SetValues(good));
    EXPECT_EQ(r.Value(40), 12); // the last value named wins
    EXPECT_EQ(r.Value(82), -5);
    std::optional<MagicChange> undone = r.Undo();
    ASSERT_TRUE(undone);
    EXPECT_EQ(undone->kind, MagicChange::Kind::Values);
    EXPECT_EQ(undone->lines, (std::vector<int>{40, 82})); // line 3 did not change
    EXPECT_EQ(r.Record(), MagicRecordValues{});
    EXPECT_FALSE(r.CanUndo());

    // Setting what is there already is no step; neither is an unknown line.
    EXPECT_FALSE(r.SetValue(5, 0));
    EXPECT_TRUE(r.SetValue(0, 1));
    EXPECT_TRUE(r.SetValue(140, 1));
    EXPECT_FALSE(r.CanUndo());
}

// A snapshot is taken after each of nine steps. Undoing everything and redoing everything must
// pass through exactly those snapshots, and a 200-pair paste counts as one step.
TEST(EditableMagicRecord, UndoAndRedoWalkMixedStepsBothWays) {
    MagicRecordValues start;
    start.values[0] = 5;
    start.bumps = Pairs({{10, 11}, {20, 21}, {30, 31}, {40, 41}, {50, 51}});
    EditableMagicRecord r(start);

    std::vector<MagicBumpPair> paste;
    for (int k = 0; k < 200; ++k)
        paste.push_back({static_cast<std::uint16_t>(1000 + k), static_cast<std::uint16_t>(k)});

    std::vector<MagicRecordValues> states{r.Record()};
    auto step = [&](auto action) {
        action();
        states.push_back(r.Record());
        ASSERT_NE(states[states.size() - 2], states.back()); // each action changed something
    };
    step([&] { EXPECT_FALSE(r.SetValue(1, -151)); });
    step([&] { EXPECT_FALSE(r.SetBump(2, {7, 7})); });
    step([&] { EXPECT_FALSE(r.InsertBumps(1, paste)); });      // a paste: one step
    // After the paste the table has 205 pairs. Index 999999 is ignored, and the repeated 3 counts
    // once, so four pairs go and 201 remain.
    step([&] { r.RemoveBumps({204, 0, 3, 3, 999999, 100}); }); // scattered, unordered
    step([&] { EXPECT_FALSE(r.InsertBumps(r.Bumps().size(), Pairs({{9, 9}}))); }); // append
    step([&] { r.RemoveBumps({4, 5, 6}); });                                       // contiguous
    step([&] {
        EXPECT_FALSE(
            r.SetValues(std::vector<std::pair<int, std::int64_t>>{{139, 65535}, {25, kI32Min}}));
    });
    step([&] { EXPECT_FALSE(r.ReplaceBumps(Pairs({{1, 1}}))); });
    step([&] { EXPECT_FALSE(r.SetBump(0, {2, 2})); });

    // The scattered removal took exactly the pairs named, keeping the order.
    std::vector<MagicBumpPair> expected = states[3].bumps;
    for (std::size_t i : {204u, 100u, 3u, 0u})
        expected.erase(expected.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(states[4].bumps, expected);

    // Two rounds show that a full undo and redo leaves the history intact for another pass.
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = states.size() - 1; k > 0; --k) {
            ASSERT_TRUE(r.CanUndo());
            ASSERT_TRUE(r.Undo());
            ASSERT_EQ(r.Record(), states[k - 1]) << "undo to state " << k - 1;
        }
        EXPECT_FALSE(r.CanUndo());
        EXPECT_FALSE(r.Undo());
        for (std::size_t k = 1; k < states.size(); ++k) {
            ASSERT_TRUE(r.Redo());
            ASSERT_EQ(r.Record(), states[k]) << "redo to state " << k;
        }
        EXPECT_FALSE(r.CanRedo());
        EXPECT_FALSE(r.Redo());
    }

    // A new step after undoing drops what could be redone.
    ASSERT_TRUE(r.Undo());
    ASSERT_TRUE(r.Undo());
    EXPECT_FALSE(r.SetValue(2, 3));
    EXPECT_FALSE(r.CanRedo());
    ASSERT_TRUE(r.Undo());
    EXPECT_EQ(r.Record(), states[states.size() - 3]);
}

// Each undo or redo reports what happened to the pair table. An undone insert of 2 pairs at 1 is a
// removal at 1 of 2. Removing 3 and 2 together is a range from 2. Removing 0 and 2, which are not
// adjacent, is a replacement from 0. Its count is the table's size from that index after the
// change: 4 after the undo and 2 after the redo.
TEST(EditableMagicRecord, ChangesNameWhatMoved) {
    EditableMagicRecord r(MagicRecordValues{{}, Pairs({{1, 1}, {2, 2}, {3, 3}, {4, 4}})});
    auto expectChange = [](const std::optional<MagicChange>& c, MagicChange::Kind kind,
                           std::size_t first, std::size_t count) {
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind, kind);
        EXPECT_EQ(c->first, first);
        EXPECT_EQ(c->count, count);
    };
    EXPECT_FALSE(r.InsertBumps(1, Pairs({{8, 8}, {9, 9}})));
    expectChange(r.Undo(), MagicChange::Kind::BumpsRemoved, 1, 2);
    expectChange(r.Redo(), MagicChange::Kind::BumpsInserted, 1, 2);
    r.RemoveBumps({3, 2});
    expectChange(r.Undo(), MagicChange::Kind::BumpsInserted, 2, 2);
    expectChange(r.Redo(), MagicChange::Kind::BumpsRemoved, 2, 2);
    r.RemoveBumps({0, 2}); // not contiguous: the table from the first on
    expectChange(r.Undo(), MagicChange::Kind::BumpsReplaced, 0, 4);
    expectChange(r.Redo(), MagicChange::Kind::BumpsReplaced, 0, 2);
    EXPECT_FALSE(r.SetBump(1, {6, 6}));
    expectChange(r.Undo(), MagicChange::Kind::BumpsSet, 1, 1);
    EXPECT_FALSE(r.ReplaceBumps(Pairs({{5, 5}, {5, 6}, {5, 7}})));
    expectChange(r.Undo(), MagicChange::Kind::BumpsReplaced, 0, 2);
    expectChange(r.Redo(), MagicChange::Kind::BumpsReplaced, 0, 3);
}

// Modified compares the place in history with the place marked as saved, not the values
// themselves. Reaching the unsaved opened state by undo counts as modified once another state has
// been saved.
TEST(EditableMagicRecord, ModifiedFollowsUndoAndRedoBackToTheSavedState) {
    EditableMagicRecord r;
    EXPECT_FALSE(r.Modified());
    EXPECT_FALSE(r.SetValue(40, 12));
    EXPECT_TRUE(r.Modified());
    r.Undo();
    EXPECT_FALSE(r.Modified()); // back to what was opened
    r.Redo();
    EXPECT_TRUE(r.Modified());
    EXPECT_FALSE(r.InsertBumps(0, Pairs({{1, 2}})));
    r.MarkSaved();
    EXPECT_FALSE(r.Modified());
    r.Undo();
    EXPECT_TRUE(r.Modified());
    r.Redo();
    EXPECT_FALSE(r.Modified());

    // The saved state undone and replaced by another step cannot be reached
    // again: modified, even when the values happen to be the same.
    r.Undo();
    EXPECT_FALSE(r.InsertBumps(0, Pairs({{1, 2}})));
    EXPECT_EQ(r.Bumps(), Pairs({{1, 2}}));
    EXPECT_TRUE(r.Modified());
    r.Undo();
    EXPECT_TRUE(r.Modified());
    r.Undo();
    EXPECT_TRUE(r.Modified()); // the opened record, but the saved one was another
}

// A fixed seed makes the 300 random rounds repeatable. The bytes must equal what
// CompileMagicRecord makes from FormatMagicText of the same bytes, after the compiler's first 4
// bytes are dropped. Three pairs, for example, give 296 + 12 + 2 = 310 bytes.
TEST(EditableMagicRecord, BytesAreWhatTheCompilerMakesOfTheWrittenText) {
    std::mt19937 rng(20261213);
    auto pick = [&](std::int64_t lo, std::int64_t hi) {
        return std::uniform_int_distribution<std::int64_t>(lo, hi)(rng);
    };
    DescriptionArray descriptions;
    for (int k = 1; k <= 139; ++k)
        descriptions[static_cast<std::size_t>(k)] = k % 3 ? "value " + std::to_string(k) : "";

    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        EditableMagicRecord r;
        std::vector<std::pair<int, std::int64_t>> values;
        for (int line = 1; line <= 139; ++line) {
            const MagicValueRange range = RangeOfLine(line);
            const std::int64_t roll = pick(0, 9);
            values.emplace_back(line, roll == 0   ? range.min
                                      : roll == 1 ? range.max
                                                  : pick(range.min, range.max));
        }
        ASSERT_FALSE(r.SetValues(values));
        // Bump counts: often none, sometimes many.
        const std::int64_t roll = pick(0, 9);
        const std::size_t count = static_cast<std::size_t>(roll < 3   ? 0
                                                           : roll < 9 ? pick(1, 40)
                                                                      : pick(41, 3000));
        std::vector<MagicBumpPair> pairs;
        for (std::size_t k = 0; k < count; ++k)
            pairs.push_back({static_cast<std::uint16_t>(pick(0, 1) ? kMaxBumpWord : pick(0, 65534)),
                             static_cast<std::uint16_t>(pick(0, 65534))});
        ASSERT_FALSE(r.ReplaceBumps(pairs));

        const fileio::Bytes bytes = r.RecordBytes();
        ASSERT_EQ(bytes.size(), 296 + 4 * count + 2);
        const std::string text = FormatMagicText(bytes, descriptions);
        std::optional<fileio::Bytes> compiled = CompileMagicRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        ASSERT_TRUE(compiled);
        ASSERT_EQ(fileio::Bytes(compiled->begin() + 4, compiled->end()), bytes);
        // And the bytes read back are the record edited.
        ASSERT_EQ(DecodeRecordValues(std::span(bytes).first(bytes.size() - 2)), r.Record());
    }
}

// The insertion from memory writes what the insertion of the same record
// from a magic text file writes, and nothing else.
class InsertRecordOnDisk : public ::testing::Test {
  protected:
    // The track body holds 16 filler bytes, an old tagged record with a value of 7 and one pair,
    // and 40 bytes of 99. The new record is built twice: as tag plus record bytes for insertion
    // from memory, and as magic text without descriptions for the text path.
    void SetUp() override {
        fileio::Bytes body(16, 1);
        const fileio::Bytes old = MakeTaggedRecord(7, {{1, 2}});
        body.insert(body.end(), old.begin(), old.end());
        body.insert(body.end(), 40, 99);
        original = MakeTrack(16, static_cast<std::uint32_t>(16 + old.size()), body);
        WriteBytes(track, original);

        EditableMagicRecord r;
        EXPECT_FALSE(r.SetValue(40, 12));
        EXPECT_FALSE(r.SetValue(82, -5));
        EXPECT_FALSE(r.InsertBumps(0, Pairs({{3, 4}, {65534, 0}})));
        tagged = fileio::Bytes(kMagicTag.begin(), kMagicTag.end());
        const fileio::Bytes bytes = r.RecordBytes();
        tagged.insert(tagged.end(), bytes.begin(), bytes.end());
        text = FormatMagicText(bytes, DescriptionArray{});
    }
    std::vector<std::string> FilesInDir() { return FileNamesIn(dir.Path()); }
    RecordingUi ui;
    TempDir dir;
    std::string track = dir / "track.dat";
    fileio::Bytes original, tagged;
    std::string text;
};

// Inserting from memory reports "Done.", sets busy on and then off, and creates no other file. The
// text path, given the original bytes again, must leave the same bytes.
TEST_F(InsertRecordOnDisk, WritesWhatInsertingTheTextWritesAndNoOtherFile) {
    ASSERT_TRUE(InsertMagicRecord(tagged, track));
    EXPECT_EQ(ui.status, "Done.");
    EXPECT_EQ(ui.busyChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"track.dat"}));
    const fileio::Bytes fromMemory = ReadBytes(track);

    WriteBytes(track, original);
    WriteText(dir / "m.md3", text);
    ASSERT_TRUE(InsertMagicData(dir / "m.md3", track));
    EXPECT_EQ(ReadBytes(track), fromMemory);
    EXPECT_NE(fromMemory, original);
}

// With backup on, the backup takes the track's name with ".bak" and holds the original bytes. A
// file that is too short is refused unchanged. A missing file is refused with "File not found!"
// and is not created. Bytes without the tag end the process in builds without NDEBUG.
TEST_F(InsertRecordOnDisk, BacksUpAndRefusesAsTheTextInsertionDoes) {
    ui.backup = true;
    ASSERT_TRUE(InsertMagicRecord(tagged, track));
    EXPECT_EQ(ReadBytes(dir / "track.bak"), original);

    WriteBytes(dir / "short.dat", {1, 2, 3});
    ui.backup = false;
    EXPECT_FALSE(InsertMagicRecord(tagged, dir / "short.dat"));
    EXPECT_EQ(ReadBytes(dir / "short.dat"), (fileio::Bytes{1, 2, 3}));
    EXPECT_FALSE(InsertMagicRecord(tagged, dir / "none.dat"));
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.back().second, "File not found!");
    EXPECT_FALSE(std::filesystem::exists(dir / "none.dat"));

#ifndef NDEBUG
    // Bytes that are no tagged record are a caller's mistake, not a file's.
    const fileio::Bytes untagged(tagged.begin() + 4, tagged.end());
    EXPECT_DEATH(InsertMagicRecord(untagged, track), "starts with its tag");
#endif
}
