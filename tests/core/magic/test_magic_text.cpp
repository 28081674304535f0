// The magic text format in both directions: compiler and writer.
#include "core/CompileMagicText.h"
#include "core/InsertMagicData.h"
#include "core/KestrumVar.h"
#include "core/MagicTextFile.h"
#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicWriter.h"
#include "core/track/TrackFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <random>

namespace {

fileio::Bytes Compile(const std::string& text) {
    auto r = CompileMagicRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // A failed compile is recorded here, and empty bytes are returned so the calling test can
    // carry on.
    EXPECT_TRUE(r.has_value());
    return r.value_or(fileio::Bytes{});
}

std::string Format(const fileio::Bytes& tagged, const DescriptionArray& d = DescriptionArray{}) {
    // The first four bytes are the tag, which the formatter does not take.
    return FormatMagicText(std::span(tagged).subspan(4), d);
}

// The value lines of a text with the given line (1-based) set to text; all others "0;".
std::string TextWithLine(std::size_t line, const std::string& text, const std::string& bumps = "") {
    std::string out = "[GP4 magic file]\r\n\r\n";
    for (std::size_t i = 1; i <= kMagicValueLines; ++i)
        out += (i == line ? text : std::string("0;")) + "\r\n";
    return out + "\r\n[bumptable]\r\n\r\n" + bumps;
}

} // namespace

TEST(MagicLayoutTable, GroupsTileTheFixedPartAndTheLines) {
    std::uint32_t offset = 0;
    int line = 1;
    for (const MagicGroup& g : kMagicGroups) {
        EXPECT_EQ(g.offset, offset) << g.name;
        EXPECT_EQ(g.firstLine, line) << g.name;
        // Groups must sit end to end: each one starts where the previous ended, both in bytes
        // (width times items) and in text lines.
        offset += g.width * g.items;
        line += static_cast<int>(g.items) * LinesPerItem(g.encoding);
    }
    EXPECT_EQ(offset, kMagicFixedSize);
    EXPECT_EQ(line - 1, static_cast<int>(kMagicValueLines));
}

TEST(MagicCompiler, RejectsAnythingButTheExactHeader) {
    for (const char* text :
         {"[GP4 magic file] \r\n", "[gp4 magic file]\r\n", " [GP4 magic file]\r\n", ""}) {
        std::string t(text);
        EXPECT_FALSE(CompileMagicRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(t.data()), t.size())))
            << '"' << text << '"';
    }
    // Sixteen bytes are exactly the header with no line ending, which is accepted.
    EXPECT_TRUE(CompileMagicRecord(
        std::span(reinterpret_cast<const std::uint8_t*>("[GP4 magic file]"), 16)));
}

TEST(MagicCompiler, NoBumpLinesGivesTagFixedPartAndTerminator) {
    fileio::Bytes r = Compile(MakeMagicText({}, {}));
    // The size is the 4-byte tag, the fixed part and the 2-byte 0xFFFF terminator, with no pairs
    // in between.
    ASSERT_EQ(r.size(), 302u);
    EXPECT_EQ(std::string(r.begin(), r.begin() + 4), "MA03");
    EXPECT_EQ(r[300], 0xFF);
    EXPECT_EQ(r[301], 0xFF);
}

TEST(MagicCompiler, EncodesEachGroupAsItsTableSays) {
    std::vector<std::int32_t> v(kMagicValueLines, 0);
    // Group A bytes fit value plus 151 modulo 256: -151 gives 0x00 and 104 gives 0xFF.
    v[0] = -151; // group A low byte
    v[1] = 104;  // group A high byte
    v[24] = -2;  // group B, signed 32
    // 261 keeps its low 8 bits, 261 - 256 = 5.
    v[34] = 261; // group E low byte: low 8 bits only
    v[35] = 200;
    // 70000 keeps its low 16 bits, 70000 - 65536 = 4464, and -1 becomes 0xFFFF.
    v[36] = 70000; // group F, unsigned 16
    v[37] = -1;
    fileio::Bytes r = Compile(MakeMagicText(v, {}));
    const std::uint8_t* rec = r.data() + 4;
    EXPECT_EQ(rec[0], 0x00);
    EXPECT_EQ(rec[1], 0xFF);
    EXPECT_EQ(fileio::LoadU32(rec + 24), 0xFFFFFFFEu);
    EXPECT_EQ(rec[40], 5);
    EXPECT_EQ(rec[41], 200);
    EXPECT_EQ(fileio::LoadU16(rec + 42), 4464);
    EXPECT_EQ(fileio::LoadU16(rec + 44), 0xFFFF);
    // -1 and 0 on lines 1 and 2 give 0x96 and 0x97.
    v[0] = -1;
    v[1] = 0;
    r = Compile(MakeMagicText(v, {}));
    EXPECT_EQ(r[4], 0x96);
    EXPECT_EQ(r[5], 0x97);
}

struct ValueLineCase {
    const char* line;
    std::uint16_t stored; // group F's first slot (line 37)
};
void PrintTo(const ValueLineCase& c, std::ostream* os) {
    *os << testsupport::Quoted(c.line) << " stores " << c.stored;
}

class ValueLine : public ::testing::TestWithParam<ValueLineCase> {};

TEST_P(ValueLine, TakesTheTrimmedTextBeforeTheFirstSemicolon) {
    fileio::Bytes r = Compile(TextWithLine(37, GetParam().line));
    EXPECT_EQ(fileio::LoadU16(r.data() + 4 + 42), GetParam().stored)
        << '"' << GetParam().line << '"';
}

INSTANTIATE_TEST_SUITE_P(Lines, ValueLine,
                         ::testing::Values(ValueLineCase{"  12  ; desc", 12},
                                           ValueLineCase{"12", 0}, ValueLineCase{"\t12\t;x", 12},
                                           ValueLineCase{"12abc;", 12}, ValueLineCase{"abc;", 0},
                                           ValueLineCase{"$1F;", 31}, ValueLineCase{"7;8;9", 7},
                                           ValueLineCase{";5", 0}, ValueLineCase{"12 ; 34", 12}),
                         testsupport::NameFrom<&ValueLineCase::line>());

struct BumpCase {
    const char* lines;
    std::vector<std::uint16_t> words;
};
void PrintTo(const BumpCase& c, std::ostream* os) {
    *os << testsupport::Quoted(c.lines) << " gives " << ::testing::PrintToString(c.words);
}

class BumpLines : public ::testing::TestWithParam<BumpCase> {};

// Words are read from after the fixed part, stopping before the last two bytes so that the
// terminator is left out of the list.
TEST_P(BumpLines, BecomePairsOfUnsignedWords) {
    fileio::Bytes r = Compile(TextWithLine(1, "0;", GetParam().lines));
    std::vector<std::uint16_t> words;
    for (std::size_t p = 4 + kMagicFixedSize; p + 2 < r.size(); p += 2)
        words.push_back(fileio::LoadU16(&r[p]));
    EXPECT_EQ(words, GetParam().words) << GetParam().lines;
    EXPECT_EQ(fileio::LoadU16(&r[r.size() - 2]), 0xFFFF);
}

// A blank line gives 0,0 and a lone number is the second word with 0 first. A minus sign on the
// first word is dropped, LF alone ends a line, and a CR inside a line is removed so "3\r4" reads
// as 34. In the 0x1A case, the line after that byte yields no pair.
INSTANTIATE_TEST_SUITE_P(
    Lines, BumpLines,
    ::testing::Values(BumpCase{"5,7\r\n", {5, 7}}, BumpCase{"\r\n\r\n5,7\r\n\r\n", {5, 7}},
                      BumpCase{"   \r\n", {0, 0}}, BumpCase{"5, 7\r\n", {5, 7}},
                      BumpCase{"-5 ,7\r\n", {5, 7}}, BumpCase{"9\r\n", {0, 9}},
                      BumpCase{"-1,70000\r\n", {0xFFFF, 4464}}, BumpCase{"1,2\n3,4", {1, 2, 3, 4}},
                      BumpCase{"1,2\r\n\x1a"
                               "3,4\r\n",
                               {1, 2}},
                      BumpCase{"1,2\r\n3\r4,5\r\n", {1, 2, 34, 5}}),
    testsupport::NameFrom<&BumpCase::lines>());

// The game ends the stored bump table at the first word 0xFFFF: a text whose
// pair holds it, in any spelling the integer rule turns into those 16 bits and
// in either word, is refused for storing, naming the first such line (empty
// lines are counted, LF alone ends a line); words near it and a value line of
// 65535 are not.
TEST(MagicCompiler, ABumpWordThatWouldEndTheStoredTableIsRefusedByItsLine) {
    struct Case {
        std::vector<std::string> bumps;
        int line; // the line named; 0: compiled
    };
    const std::vector<Case> cases{
        {{"1,2", "65535,5", "7,8"}, 146},
        {{"1,2", "5,65535", "7,8"}, 146},
        {{"-1,5"}, 145},
        {{"5,-1"}, 145},
        {{"$FFFF,5"}, 145},
        {{"5,$ffff"}, 145},
        {{"0xFFFF,5"}, 145},
        {{"x1FFFF,5"}, 145},
        {{"131071,5"}, 145},
        {{"$FFFFFFFF,5"}, 145},
        {{"5,65535x"}, 145},
        {{"5,-65535x"}, 145},
        {{"   -1,5"}, 145},
        {{"", "", "1,2", "9,-1", "65535,65535"}, 148},
        {{"1,2", "7,8", "65535"}, 147},
        {{"65534,0", "0,65534", "65536,1", "-65535,1", "-1x,5", "1,-2"}, 0},
    };
    for (const Case& c : cases) {
        const std::string text = MakeMagicText({}, c.bumps);
        SCOPED_TRACE(text.substr(text.find("[bumptable]")));
        const Refusable<fileio::Bytes> r = CompileStorableRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        // The encoding itself is unchanged either way.
        const std::optional<fileio::Bytes> encoded = CompileMagicRecord(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
        ASSERT_TRUE(encoded);
        if (c.line == 0) {
            // On acceptance, the storable record must equal the plain compiler's bytes, so the
            // check adds no change to the encoding.
            ASSERT_TRUE(r) << r.refusal().Message();
            EXPECT_EQ(*r, *encoded);
            continue;
        }
        ASSERT_FALSE(r);
        EXPECT_EQ(r.refusal().Message(), ::Format(msg::kBumpWordEndsTable, c.line));
        // Compiling from bytes gives no file, so the refusal carries an empty path.
        EXPECT_EQ(r.refusal().Path(), "");
    }
    std::string lf = MakeMagicText({}, {"1,2", "3,-1"});
    for (std::size_t at; (at = lf.find('\r')) != std::string::npos;)
        lf.erase(at, 1);
    const Refusable<fileio::Bytes> r = CompileStorableRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(lf.data()), lf.size()));
    ASSERT_FALSE(r);
    EXPECT_NE(r.refusal().Message().find("Line 146 "), std::string::npos) << r.refusal().Message();

    // 0xFFFF in the fixed part ends nothing.
    std::vector<std::int32_t> values(kMagicValueLines, 65535);
    const std::string fixed = MakeMagicText(values, {"1,2"});
    EXPECT_TRUE(CompileStorableRecord(
        std::span(reinterpret_cast<const std::uint8_t*>(fixed.data()), fixed.size())));
}

TEST(MagicCompiler, TextEndingEarlyGivesZerosAndNoBumps) {
    fileio::Bytes r = Compile("[GP4 magic file]\r\n\r\n5;\r\n");
    ASSERT_EQ(r.size(), 302u);
    EXPECT_EQ(r[4], static_cast<std::uint8_t>(5 + 151));
    // Missing value lines count as 0, and group A stores 0 as 151.
    EXPECT_EQ(r[5], 151); // line 2 missing: value 0
    EXPECT_EQ(fileio::LoadU16(r.data() + 4 + 42), 0);
}

TEST(MagicWriter, WritesTheLayoutWithPaddedValuesAndDescriptions) {
    fileio::Bytes tagged = MakeTaggedRecord(0, {{1, 65535}, {0, 2}});
    std::uint8_t* rec = tagged.data() + 4;
    // Bytes are set directly so the writer has to reverse each group's encoding, as the line
    // comments show.
    rec[0] = 0x00;                           // line 1: -151
    rec[1] = 0xFF;                           // line 2: 104
    fileio::StoreU32(rec + 24, 0xFFFFFFE9);  // line 25: -23
    rec[40] = 0x05;                          // line 35
    rec[41] = 0xC8;                          // line 36
    fileio::StoreU16(rec + 42, 0xFFFF);      // line 37
    // A ten-character value fills the field, so ";" follows it with no blank.
    fileio::StoreU32(rec + 140, 1234567890); // line 82: ten characters, no padding
    DescriptionArray d{};
    d[25] = "abc";
    d[139] = "last";
    std::string text = Format(tagged, d);

    std::vector<std::string> lines;
    for (std::size_t pos = 0; pos < text.size();) {
        auto eol = text.find("\r\n", pos);
        ASSERT_NE(eol, std::string::npos) << "every line ends in CR LF";
        lines.push_back(text.substr(pos, eol - pos));
        pos = eol + 2;
    }
    // The count is header and blank, 139 value lines, then blank, bump-table header and blank,
    // then one line per pair.
    ASSERT_EQ(lines.size(), 2u + 139u + 3u + 2u);
    EXPECT_EQ(lines[0], "[GP4 magic file]");
    EXPECT_EQ(lines[1], "");
    // Each value is left-aligned in ten characters, followed by "; " and the description for that
    // 1-based line, or nothing.
    EXPECT_EQ(lines[2], "-151      ; ");
    EXPECT_EQ(lines[3], "104       ; ");
    EXPECT_EQ(lines[2 + 24], "-23       ; abc");
    EXPECT_EQ(lines[2 + 34], "5         ; ");
    EXPECT_EQ(lines[2 + 35], "200       ; ");
    EXPECT_EQ(lines[2 + 36], "65535     ; ");
    EXPECT_EQ(lines[2 + 81], "1234567890; ");
    EXPECT_EQ(lines[2 + 138].substr(10), "; last");
    EXPECT_EQ(lines[141], "");
    EXPECT_EQ(lines[142], "[bumptable]");
    EXPECT_EQ(lines[143], "");
    EXPECT_EQ(lines[144], "1,65535");
    EXPECT_EQ(lines[145], "0,2");
}

TEST(MagicWriter, NoBumpPairsEndsAfterTheBumpTableHeader) {
    std::string text = Format(MakeTaggedRecord(3, {}));
    // With no pairs, the text stops after the bump-table header and its blank line.
    EXPECT_TRUE(text.ends_with("\r\n\r\n[bumptable]\r\n\r\n"));
}

TEST(MagicWriter, AnOddTrailingWordIsNotWritten) {
    fileio::Bytes rec = MakeTaggedRecord(3, {{7, 8}});
    // Dropping one byte leaves half of the terminator. The writer lists only whole pairs before
    // that half and adds no line for the odd byte.
    rec.pop_back(); // 296 + 4 + 1 bytes: the terminator's half is not a whole pair
    EXPECT_TRUE(Format(rec).ends_with("[bumptable]\r\n\r\n7,8\r\n"));
}

TEST(MagicRoundTrip, CompileWriteCompileGivesTheSameBytes) {
    std::mt19937 rng(42);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<std::pair<std::uint16_t, std::uint16_t>> bumps(rng() % 40);
        for (auto& b : bumps)
            b = {static_cast<std::uint16_t>(rng()), static_cast<std::uint16_t>(rng() % 0xFFFF)};
        fileio::Bytes original = MakeTaggedRecord(static_cast<std::uint8_t>(rng()), bumps);
        // The fixed part is filled with random bytes, so every group's encoding must be reversible
        // byte for byte.
        for (std::size_t i = 4; i < 4 + kMagicFixedSize; ++i)
            original[i] = static_cast<std::uint8_t>(rng());
        DescriptionArray d{};
        // The description holds a semicolon and a comma, yet only the first semicolon on a value
        // line ends the value, so the round trip is unchanged.
        At(d, trial % 139 + 1) = "some; text, with separators";
        EXPECT_EQ(Compile(Format(original, d)), original) << "trial " << trial;
    }
}

TEST(MagicTextFiles, CompileMagicTextWritesTheRecordFileOrNothing) {
    RecordingUi ui;
    TempDir dir;
    WriteText(dir / "m.md3", MakeMagicText({1, 2, 3}, {"4,5"}));
    ASSERT_TRUE(CompileMagicText(dir / "m.md3", dir / "rec.bin"));
    EXPECT_EQ(ReadBytes(dir / "rec.bin"), Compile(MakeMagicText({1, 2, 3}, {"4,5"})));

    WriteText(dir / "bad.md3", "[GP4 magic file] \r\n");
    // A refused header leaves no output file and reports exactly one error through the UI.
    EXPECT_FALSE(CompileMagicText(dir / "bad.md3", dir / "none.bin"));
    EXPECT_FALSE(fileio::FileExists(dir / "none.bin"));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].first, MessageType::Error);
    EXPECT_EQ(ui.messages[0].second, "This file doesn't appear to be a valid GP4 Magic file!");
}

// Nothing is written for such a text: not the record file, not the track.
TEST(MagicTextFiles, ATextWhoseBumpWordWouldEndTheTableIsNeitherCompiledNorInserted) {
    RecordingUi ui;
    TempDir dir;
    const std::string magic = dir / "m.md3", track = dir / "t.dat";
    WriteText(magic, MakeMagicText({1}, {"1,2", "$FFFF,5", "7,8"}));
    const fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(40, 7));
    WriteBytes(track, original);
    // A record file that already exists must keep its old contents when the compile is refused.
    WriteBytes(dir / "old.bin", {1, 2, 3});

    EXPECT_FALSE(CompileMagicText(magic, dir / "rec.bin"));
    EXPECT_FALSE(CompileMagicText(magic, dir / "old.bin"));
    EXPECT_FALSE(fileio::FileExists(dir / "rec.bin"));
    EXPECT_EQ(ReadBytes(dir / "old.bin"), fileio::Bytes({1, 2, 3}));
    // Backup is allowed, yet no .bak may appear, because the refusal comes before the track is
    // touched.
    ui.backup = true;
    EXPECT_FALSE(InsertMagicData(magic, track));
    EXPECT_EQ(ReadBytes(track), original);
    EXPECT_FALSE(fileio::FileExists(dir / "t.bak"));

    ASSERT_EQ(ui.messages.size(), 3u);
    for (std::size_t i = 0; i < ui.messages.size(); ++i) {
        EXPECT_EQ(ui.messages[i].first, MessageType::Error);
        EXPECT_EQ(ui.messages[i].second, ::Format(msg::kBumpWordEndsTable, 146));
        EXPECT_EQ(ui.messagePaths[i], magic);
    }
}

TEST(MagicTextFiles, WriteMagicTextUsesTheDescriptionTable) {
    TempDir dir;
    // The description table is global, so it is cleared after writing to keep the change out of
    // other tests.
    kestrum::DescriptionTable[1] = "First value";
    fileio::Bytes rec = MakeTaggedRecord(9, {});
    WriteMagicText(rec.data() + 4, rec.size() - 4, dir / "out.md3");
    kestrum::DescriptionTable[1].clear();
    std::string text = ReadText(dir / "out.md3");
    EXPECT_NE(text.find("; First value\r\n"), std::string::npos);
    // An output folder that does not exist makes the writer throw IoError rather than return
    // quietly.
    EXPECT_THROW(WriteMagicText(rec.data() + 4, rec.size() - 4, dir / "no-such-folder/out.md3"),
                 IoError);
}
