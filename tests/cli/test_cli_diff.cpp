// torvex4-cli diff between every kind of source, and the --json documents of
// diff, extract, table, info and check read back by a JSON parser; run as the
// real program.
#if !defined(_WIN32)

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace {

using nlohmann::json;

// The values of the base record: 0 on every line (valid in every encoding).
const std::vector<std::int32_t> kBase(kMagicValueLines, 0);
// Three pairs in the base record. Later cases add, remove or change the middle pair "1,2", so its
// index 2 shows up in the expected "pair 2" lines.
const std::vector<std::string> kBaseBumps{"5,7", "1,2", "300,400"};

// Copies the base values with one 1-based line set, for example With(3, -151) sets element 2. The
// line must lie in 1..kMagicValueLines, because operator[] does no range check.
std::vector<std::int32_t> With(int line, std::int32_t value) {
    std::vector<std::int32_t> v = kBase;
    v[static_cast<std::size_t>(line - 1)] = value;
    return v;
}

// Dereferences the optional without a check, so the text must compile. The bytes are the tag, the
// record and the 0xFFFF terminator, as the fuzz target's expected bytes show. TrackHolding takes
// bytes of that form.
fileio::Bytes Compiled(const std::string& text) {
    return *CompileMagicRecord(fileio::Bytes(text.begin(), text.end()));
}

// A track file holding the tagged record.
fileio::Bytes TrackHolding(const fileio::Bytes& tagged) {
    // Builds the same plain track that other tests write as plain.dat: header arguments 0 and 4,
    // and 40 bytes of 7. It then takes the file from the insertion plan, whose optional is
    // dereferenced and so must succeed. A track made this way differs from plain.dat only in
    // holding the record.
    return PlanInsertion(MakeTrack(0, 4, fileio::Bytes(40, 7)), tagged)->file;
}

// Each test gets a fresh TempDir. track holds the compiled base record, ini gives descriptions to
// two lines, and text is the path each test writes its other side to.
class CliDiff : public ::testing::Test {
  protected:
    void SetUp() override {
        // The track is produced from the same MakeMagicText(kBase, kBaseBumps) that the equal
        // cases write to text. A diff between the two must therefore print nothing.
        WriteBytes(track, TrackHolding(Compiled(MakeMagicText(kBase, kBaseBumps))));
        // Lines 3 and 90 have descriptions; the others print none.
        WriteText(ini, "[descriptions]\ndesc3=front grip\ndesc90=pit speed\n");
    }
    CliRun Diff(const std::string& a, const std::string& b) {
        return RunCli({"--ini", ini, "diff", a, b}, dir);
    }
    // dir is declared before the path members. Members are initialised in declaration order, so
    // track, ini and text can be built from it.
    TempDir dir;
    std::string track = dir / "track.dat";
    std::string ini = dir / "my.ini";
    std::string text = dir / "b.md3";
};

// Each case changes one thing against the base track: one value line from one group, or the bump
// table. The record is written as text and diffed against the track.
TEST_F(CliDiff, PairsOfRecordsGiveTheirDifferencesInLineOrder) {
    struct Case {
        const char* what;
        std::vector<std::int32_t> values;
        std::vector<std::string> bumps;
        std::string expected; // standard output; empty: equal, status 0
    };
    const std::vector<Case> cases{
        {"the same record", kBase, kBaseBumps, ""},
        {"the same record, written otherwise", kBase, {"", "5, 7", "$1,x2", "300,400"}, ""},
        {"group A (pair word)", With(3, -151), kBaseBumps, "line 3  front grip  0 -> -151\n"},
        {"group B (signed 32)", With(25, -2000000000), kBaseBumps, "line 25  0 -> -2000000000\n"},
        {"group C (pair word)", With(27, 104), kBaseBumps, "line 27  0 -> 104\n"},
        {"group D (signed 32)", With(34, 123456), kBaseBumps, "line 34  0 -> 123456\n"},
        {"group E (byte pair)", With(36, 255), kBaseBumps, "line 36  0 -> 255\n"},
        {"group F (unsigned 16)", With(40, 65535), kBaseBumps, "line 40  0 -> 65535\n"},
        {"group G (signed 32)", With(75, -1), kBaseBumps, "line 75  0 -> -1\n"},
        {"group H (unsigned 16)", With(79, 40000), kBaseBumps, "line 79  0 -> 40000\n"},
        {"group I (signed 32)", With(90, 2147483647), kBaseBumps,
         "line 90  pit speed  0 -> 2147483647\n"},
        {"group J (unsigned 16)", With(139, 7), kBaseBumps, "line 139  0 -> 7\n"},
        {"stored alike: 70000 is 4464 on an unsigned 16-bit line", With(40, 4464 + 65536),
         kBaseBumps, "line 40  0 -> 4464\n"},
        {"a bump pair added",
         kBase,
         {"5,7", "9,9", "1,2", "300,400"},
         "bump table  3 -> 4 pairs\n+ 9,9  pair 2\n"},
        {"a bump pair removed",
         kBase,
         {"5,7", "300,400"},
         "bump table  3 -> 2 pairs\n- 1,2  pair 2\n"},
        {"a bump pair changed",
         kBase,
         {"5,7", "1,3", "300,400"},
         "bump table  3 -> 3 pairs\n- 1,2  pair 2\n+ 1,3  pair 2\n"},
        {"all bump pairs gone",
         kBase,
         {},
         "bump table  3 -> 0 pairs\n- 5,7  pair 1\n- 1,2  pair 2\n- 300,400  pair 3\n"},
        {"values and pairs in one",
         With(139, 1),
         {"5,7", "1,2", "300,400", "65534,0"},
         "line 139  0 -> 1\nbump table  3 -> 4 pairs\n+ 65534,0  pair 4\n"},
        // Stored, the word 65535 would end the record: what follows is lost.
        {"a bump word 65535 ends the record",
         kBase,
         {"5,7", "1,2", "300,400", "65535,0", "8,8"},
         ""},
    };
    // The same text file is overwritten for every case; the track file never changes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteText(text, MakeMagicText(c.values, c.bumps));
        const CliRun run = Diff(track, text);
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
        // The status follows from the expected output: empty means equal and 0, anything printed
        // means 1.
        EXPECT_EQ(run.status, c.expected.empty() ? 0 : 1);
    }
}

TEST_F(CliDiff, TheOtherWayRoundSwapsTheSides) {
    WriteText(text, MakeMagicText(With(27, 104), {"5,7", "1,3", "300,400"}));
    const CliRun run = Diff(text, track);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out,
              "line 27  104 -> 0\nbump table  3 -> 3 pairs\n- 1,3  pair 2\n+ 1,2  pair 2\n");
}

// The names mislead on purpose. The cyclic pairs compare record with text, track with record and
// text with track. All three hold the base record, so each diff must be empty with status 0.
TEST_F(CliDiff, TheKindIsToldByContentNotByName) {
    // A record file written by compile, a magic text and a track file, each
    // under a name that suggests another kind.
    WriteText(dir / "text.dat", MakeMagicText(kBase, kBaseBumps));
    // compile writes a record file under a .md3 name, and that file is one of the misleading
    // names.
    ASSERT_EQ(RunCli({"compile", dir / "text.dat", dir / "record.md3"}, dir).status, 0);
    std::filesystem::copy_file(track, dir / "track.rec");
    for (const auto& [a, b] :
         std::vector<std::pair<std::string, std::string>>{{dir / "record.md3", dir / "text.dat"},
                                                          {dir / "track.rec", dir / "record.md3"},
                                                          {dir / "text.dat", dir / "track.rec"}}) {
        SCOPED_TRACE(a + " against " + b);
        const CliRun run = Diff(a, b);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The kind of each side shows in the JSON "kind" field: "record", "track" or "magic-text". No
    // --ini is needed for it.
    const json doc =
        json::parse(RunCli({"diff", "--json", dir / "record.md3", dir / "track.rec"}, dir).out);
    EXPECT_EQ(doc["a"]["kind"], "record");
    EXPECT_EQ(doc["b"]["kind"], "track");
    EXPECT_EQ(
        json::parse(RunCli({"diff", "--json", dir / "text.dat", track}, dir).out)["a"]["kind"],
        "magic-text");
}

// Larger than the first bytes read to tell the kind: a magic text and a
// record file are then read whole, and a header line whose CRs run past
// those bytes still makes a magic text.
TEST_F(CliDiff, KindsTakenFromBeyondTheFirstBytesRead) {
    // Twenty thousand pairs push the text past 64 KiB, which the ASSERT checks. The values i % 900
    // and i % 7 never reach 65535, so no word ends the table early.
    std::vector<std::string> bumps;
    for (int i = 0; i < 20000; ++i)
        bumps.push_back(std::to_string(i % 900) + "," + std::to_string(i % 7));
    const std::string bigText = MakeMagicText(kBase, bumps);
    ASSERT_GT(bigText.size(), 64u * 1024);
    WriteText(dir / "big.md3", bigText);
    // 70000 carriage returns are more than 64 * 1024 = 65536 bytes, so the header line begins only
    // past the first bytes read. The file must still be taken for a magic text.
    WriteText(dir / "late.md3", std::string(70000, '\r') + bigText);
    ASSERT_EQ(RunCli({"compile", dir / "big.md3", dir / "big.rec"}, dir).status, 0);
    // The same big record is compiled and inserted into a track, so all three sides hold one
    // record.
    WriteBytes(dir / "big.dat", TrackHolding(Compiled(bigText)));
    for (const auto& [a, b] :
         std::vector<std::pair<std::string, std::string>>{{dir / "big.md3", dir / "big.dat"},
                                                          {dir / "big.rec", dir / "big.dat"},
                                                          {dir / "late.md3", dir / "big.rec"}}) {
        SCOPED_TRACE(a + " against " + b);
        const CliRun run = Diff(a, b);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The JSON kind of the text with the long run of CRs must still be "magic-text".
    EXPECT_EQ(
        json::parse(RunCli({"diff", "--json", dir / "late.md3", track}, dir).out)["a"]["kind"],
        "magic-text");
}

// SyntheticGp4Exe supplies the executable's bytes together with its built-in records and their
// offsets. record 17 is prefixed with the tag here, which is the form TrackHolding needs.
TEST_F(CliDiff, ABuiltInRecordOfGp4Exe) {
    const SyntheticExe& exe = SyntheticGp4Exe();
    WriteBytes(dir / "GP4.EXE", exe.bytes);
    fileio::Bytes tagged(kMagicTag.begin(), kMagicTag.end());
    tagged.insert(tagged.end(), exe.records[17].begin(), exe.records[17].end());
    WriteBytes(track, TrackHolding(tagged));

    // "GP4.EXE:17" names built-in record 17 of the executable. The track holds that same record,
    // so the diff is empty.
    CliRun run = Diff("GP4.EXE:17", track);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    // "$11" is hexadecimal under the track-number rule (0x11 = 17), so this names the same record.
    EXPECT_EQ(Diff(track, dir / "GP4.EXE:$11").status, 0); // the track-number rule

    // Record 16 has no bump pairs, record 17 one: (1700, 0).
    run = Diff("GP4.EXE:16", track);
    EXPECT_EQ(run.status, 1) << run.err;
    const MagicValues v16 = DecodeFixedPart(std::span(exe.records[16]).first<kMagicFixedSize>());
    const MagicValues v17 = DecodeFixedPart(std::span(exe.records[17]).first<kMagicFixedSize>());
    const std::map<std::size_t, std::string> described{{3, "front grip  "}, {90, "pit speed  "}};
    std::string expected;
    for (std::size_t line = 1; line <= kMagicValueLines; ++line) {
        const auto a = v16[line - 1], b = v17[line - 1];
        if (a == b)
            continue;
        const auto d = described.find(line);
        expected += "line " + std::to_string(line) + "  " +
                    (d == described.end() ? "" : d->second) + std::to_string(a) + " -> " +
                    std::to_string(b) + "\n";
    }
    // Without a differing value the test would check only the bump table line, so at least one
    // must exist.
    ASSERT_FALSE(expected.empty());
    expected += "bump table  0 -> 1 pairs\n+ 1700,0  pair 1\n";
    EXPECT_EQ(run.out, expected);

    // A file named like a built-in record is a file.
    WriteBytes(dir / "odd:5", fileio::Bytes(TrackHolding(tagged)));
    EXPECT_EQ(Diff(dir / "odd:5", track).status, 0);
}

// Every case must end with status 2, empty standard output and exactly one error line.
TEST_F(CliDiff, TroubleIsStatusTwoWithTheReasonOnStandardError) {
    const fileio::Bytes plain = MakeTrack(0, 4, fileio::Bytes(40, 7));
    WriteBytes(dir / "plain.dat", plain);
    // Seven bytes are too few for a record file. The expected error is the read-beyond-end message
    // for that file.
    WriteBytes(dir / "short.rec", fileio::Bytes{'M', 'A', '0', '3', 1, 2, 3});
    // The executable is one byte larger than kGp4ExeSize. wrongSize is the refusal text built from
    // the actual size and the expected size.
    WriteSyntheticExe(dir / "GP4.EXE", kGp4ExeSize + 1);
    char wrongSize[200];
    std::snprintf(wrongSize, sizeof wrongSize, msg::kCliExeRefused,
                  static_cast<unsigned long long>(kGp4ExeSize + 1),
                  static_cast<unsigned long long>(kGp4ExeSize));

    // A track file without a record: the same message as extract.
    const CliRun extract = RunCli({"extract", dir / "plain.dat"}, dir);
    // diff must give exactly the message that extract gives for a track without a record.
    ASSERT_EQ(extract.err, ErrLine(dir / "plain.dat", msg::kNoCustomMagic));

    struct Case {
        const char* what;
        std::string a, b;
        std::string err;
    };
    // Record 18 is past the 17 built-in records. Its message has "%s" replaced by "18" and is
    // followed by the usage hint. Unlike the others, it is prefixed by the program name, not by a
    // file.
    const std::vector<Case> cases{
        {"a track without a record", track, dir / "plain.dat", extract.err},
        {"a track without a record, first", dir / "plain.dat", track, extract.err},
        {"a missing file", track, dir / "none.md3",
         ErrLine(dir / "none.md3", msg::kIoFileNotFound)},
        {"a record file cut short", dir / "short.rec", track,
         ErrLine(dir / "short.rec", msg::kIoReadBeyondEnd)},
        {"a GP4.EXE of another size", "GP4.EXE:3", track, ErrLine("GP4.EXE", wrongSize)},
        {"a missing GP4.EXE", "none.exe:3", track, ErrLine("none.exe", msg::kIoFileNotFound)},
        {"a track number out of range", "GP4.EXE:18", track,
         "torvex4-cli: " +
             std::string(msg::kCliDiffBadTrackNumber)
                 .replace(std::string(msg::kCliDiffBadTrackNumber).find("%s"), 2, "18") +
             "\n" + msg::kCliUsageHint + "\n"},
        {"a missing settings file", track, track, ErrLine(dir / "none.ini", msg::kIoFileNotFound)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The one case whose error names none.ini runs with --ini pointing at that missing file.
        // Every other case uses the fixture's settings file.
        const CliRun run = c.err.find("none.ini") != std::string::npos
                               ? RunCli({"--ini", dir / "none.ini", "diff", c.a, c.b}, dir)
                               : Diff(c.a, c.b);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.err);
    }
    // diff never writes to its sides.
    EXPECT_EQ(ReadBytes(dir / "plain.dat"), plain);
}

TEST_F(CliDiff, JsonDocumentOfTheDifferences) {
    WriteText(text, MakeMagicText(With(3, -20), {"5,7", "1,3", "300,400", "8,8"}));
    const CliRun run = RunCli({"--ini", ini, "diff", "--json", track, text}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "");
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["equal"], false);
    EXPECT_EQ(doc["a"]["name"], track);
    EXPECT_EQ(doc["a"]["kind"], "track");
    EXPECT_EQ(doc["a"]["file"], track);
    // "track" is null for a file side and a number only for a built-in record.
    EXPECT_TRUE(doc["a"]["track"].is_null());
    EXPECT_EQ(doc["a"]["pairs"], 3);
    EXPECT_EQ(doc["b"]["kind"], "magic-text");
    EXPECT_EQ(doc["b"]["pairs"], 4);
    ASSERT_EQ(doc["values"].size(), 1u);
    EXPECT_EQ(
        doc["values"][0],
        (json{{"line", 3}, {"group", "A"}, {"description", "front grip"}, {"a", 0}, {"b", -20}}));
    ASSERT_EQ(doc["bumps"].size(), 3u);
    EXPECT_EQ(doc["bumps"][0], (json{{"side", "a"}, {"pair", 2}, {"first", 1}, {"second", 2}}));
    EXPECT_EQ(doc["bumps"][1], (json{{"side", "b"}, {"pair", 2}, {"first", 1}, {"second", 3}}));
    EXPECT_EQ(doc["bumps"][2], (json{{"side", "b"}, {"pair", 4}, {"first", 8}, {"second", 8}}));

    // Equal records, and a built-in record as one side.
    const SyntheticExe& exe = SyntheticGp4Exe();
    WriteBytes(dir / "GP4.EXE", exe.bytes);
    // "5" and "0x5" name the same record, so the sides are equal with empty arrays. "name" keeps
    // the argument as it was given, and "track" holds the number.
    const json same = json::parse(RunCli({"diff", "--json", "GP4.EXE:5", "GP4.EXE:0x5"}, dir).out);
    EXPECT_EQ(same["equal"], true);
    EXPECT_EQ(same["a"]["kind"], "gp4exe");
    EXPECT_EQ(same["a"]["file"], "GP4.EXE");
    EXPECT_EQ(same["a"]["track"], 5);
    EXPECT_EQ(same["b"]["name"], "GP4.EXE:0x5");
    EXPECT_EQ(same["values"], json::array());
    EXPECT_EQ(same["bumps"], json::array());
}

TEST_F(CliDiff, JsonOfExtractHoldsEveryValueAndPair) {
    WriteText(text, MakeMagicText({-151, 104, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0,    0,   0, 0, 0, 0, 0, 0, 0, 0, 0, -5},
                                  {"5,7", "300,0"}));
    // The track is built from the text as it was read back from disk.
    WriteBytes(track, TrackHolding(Compiled(ReadText(text))));
    // A description in Latin-1 comes out as the same characters in UTF-8.
    WriteText(ini, "[descriptions]\ndesc1=first\ndesc25=caf\xe9\n");
    const CliRun run = RunCli({"--ini", ini, "extract", "--json", track}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const json doc = json::parse(run.out);
    EXPECT_EQ(doc["file"], track);
    // Every one of the kMagicValueLines objects has exactly four keys. Lines without a description
    // therefore still carry that key.
    ASSERT_EQ(doc["values"].size(), kMagicValueLines);
    for (std::size_t k = 0; k < kMagicValueLines; ++k) {
        EXPECT_EQ(doc["values"][k]["line"], k + 1);
        EXPECT_EQ(doc["values"][k].size(), 4u);
    }
    EXPECT_EQ(doc["values"][0],
              (json{{"line", 1}, {"group", "A"}, {"value", -151}, {"description", "first"}}));
    EXPECT_EQ(doc["values"][1]["value"], 104);
    EXPECT_EQ(doc["values"][24],
              (json{{"line", 25}, {"group", "B"}, {"value", -5}, {"description", "caf\u00e9"}}));
    EXPECT_EQ(doc["values"][138]["group"], "J");
    EXPECT_EQ(doc["bumps"], (json{{{"pair", 1}, {"first", 5}, {"second", 7}},
                                  {{"pair", 2}, {"first", 300}, {"second", 0}}}));

    // One track file only, and to standard output.
    const CliRun two = RunCli({"extract", "--json", track, dir / "out.md3"}, dir);
    EXPECT_EQ(two.status, 2);
    EXPECT_EQ(two.out, "");
    EXPECT_FALSE(fileio::FileExists(dir / "out.md3"));
}

TEST_F(CliDiff, JsonOfTableInfoAndCheck) {
    const SyntheticExe& exe = SyntheticGp4Exe();
    WriteBytes(dir / "GP4.EXE", exe.bytes);
    CliRun run = RunCli({"table", "--json", "GP4.EXE"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    json doc = json::parse(run.out);
    EXPECT_EQ(doc["file"], "GP4.EXE");
    EXPECT_EQ(doc["size"], kGp4ExeSize);
    // The table of the synthetic executable lists 17 tracks, numbered from 1. Each entry has its
    // offset and length and a null problem.
    ASSERT_EQ(doc["tracks"].size(), 17u);
    for (int k = 1; k <= 17; ++k) {
        const json& t = doc["tracks"][static_cast<std::size_t>(k - 1)];
        EXPECT_EQ(t, (json{{"track", k},
                           {"offset", At(exe.offsets, k)},
                           {"length", At(exe.records, k).size()},
                           {"problem", nullptr}}));
    }

    // info: the entries, split at their first "=".
    const std::string t = dir / "t.dat";
    // A plain track has no info block and so no entries. --set creates the block, and "b=x=y"
    // splits at its first "=" into name b and value x=y.
    WriteBytes(t, MakeTrack(0, 4, fileio::Bytes(24, 0)));
    doc = json::parse(RunCli({"info", "--json", t}, dir).out);
    EXPECT_EQ(doc, (json{{"file", t}, {"block", false}, {"entries", json::array()}}));
    run = RunCli({"info", "--json", t, "--set", "Author=Ann", "--set", "b=x=y"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    const json entries = {{{"name", "Author"}, {"value", "Ann"}},
                          {{"name", "b"}, {"value", "x=y"}}};
    EXPECT_EQ(json::parse(run.out), (json{{"file", t}, {"block", true}, {"entries", entries}}));
    // --json placed after the file gives the same entries.
    EXPECT_EQ(json::parse(RunCli({"info", t, "--json"}, dir).out)["entries"], entries);

    // check: every file in one document, the exit status as without --json.
    const std::string bad = dir / "bad.dat";
    // The trailing false yields a file whose stored checksum CheckTrack finds wrong. The JSON sums
    // are compared with that oracle's stored and computed values.
    const fileio::Bytes badBytes = MakeTrack(0, 4, fileio::Bytes(24, 3), false);
    WriteBytes(bad, badBytes);
    const TrackCheckResult expected = CheckTrack(badBytes);
    // Three files go into one document: a good file, a bad file and a missing file. One problem
    // makes the status 1. The missing file's error goes to standard error and also appears as
    // "error", with its other fields null.
    run = RunCli({"check", "--json", t, bad, dir / "none.dat"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(dir / "none.dat", msg::kIoFileNotFound));
    doc = json::parse(run.out);
    ASSERT_EQ(doc["files"].size(), 3u);
    const json& ok = doc["files"][0];
    EXPECT_EQ(ok["file"], t);
    EXPECT_EQ(ok["ok"], true);
    EXPECT_EQ(ok["repaired"], false);
    EXPECT_EQ(ok["size"], ReadBytes(t).size());
    EXPECT_EQ(ok["checksum"]["stored"], ok["checksum"]["computed"]);
    // The stored size word is the file size minus 4.
    EXPECT_EQ(ok["sizeWord"]["stored"], ReadBytes(t).size() - 4);
    EXPECT_EQ(ok["problems"], json::array());
    EXPECT_TRUE(ok["error"].is_null());
    const json& wrong = doc["files"][1];
    EXPECT_EQ(wrong["ok"], false);
    EXPECT_EQ(wrong["checksum"]["stored"], (json{{"byteSum", expected.stored.byteSum},
                                                 {"rotatingSum", expected.stored.rotatingSum}}));
    EXPECT_EQ(wrong["checksum"]["computed"],
              (json{{"byteSum", expected.computed.byteSum},
                    {"rotatingSum", expected.computed.rotatingSum}}));
    ASSERT_EQ(wrong["problems"].size(), 1u);
    EXPECT_EQ(wrong["problems"][0].get<std::string>().rfind("checksum wrong", 0), 0u);
    const json& missing = doc["files"][2];
    EXPECT_EQ(missing["ok"], false);
    EXPECT_TRUE(missing["size"].is_null());
    EXPECT_TRUE(missing["checksum"].is_null());
    EXPECT_EQ(missing["error"], msg::kIoFileNotFound);

    // With --fix, "ok" reports the state before the repair and "repaired" is true. The status is
    // 0, and the file is right afterwards.
    run = RunCli({"check", "--json", "--fix", bad}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    doc = json::parse(run.out);
    EXPECT_EQ(doc["files"][0]["ok"], false);
    EXPECT_EQ(doc["files"][0]["repaired"], true);
    EXPECT_TRUE(CheckTrack(ReadBytes(bad)).AllRight());
}

// Every --json document, written as it is made, is laid out as one indented
// dump of the whole document: empty arrays, nested objects and all.
TEST_F(CliDiff, JsonDocumentsAreLaidOutAsOneIndentedDump) {
    WriteText(text, MakeMagicText(With(3, -20), {"5,7", "1,3", "300,400", "8,8"}));
    WriteText(dir / "same.md3", MakeMagicText(kBase, kBaseBumps));
    WriteText(dir / "nobumps.md3", MakeMagicText(kBase, {}));
    WriteBytes(dir / "nobumps.dat", TrackHolding(Compiled(MakeMagicText(kBase, {}))));
    WriteBytes(dir / "plain.dat", MakeTrack(0, 4, fileio::Bytes(40, 7)));
    WriteBytes(dir / "block.dat", ReadBytes(track));
    // This gives block.dat an info block whose second value is the byte 0xE9, so the info JSON
    // must carry converted text.
    ASSERT_EQ(RunCli({"info", dir / "block.dat", "--set", "a=1", "--set", "b=\xe9"}, dir).status,
              0);
    const std::vector<std::vector<std::string>> commands{
        {"diff", "--json", track, text},
        {"diff", "--json", track, dir / "same.md3"},
        {"diff", "--json", dir / "nobumps.md3", track},
        {"extract", "--json", track},
        {"extract", "--json", dir / "nobumps.dat"},
        {"info", "--json", dir / "plain.dat"},
        {"info", "--json", dir / "block.dat"},
    };
    for (const std::vector<std::string>& args : commands) {
        SCOPED_TRACE(testsupport::NameFragment(args));
        std::vector<std::string> withIni{"--ini", ini};
        withIni.insert(withIni.end(), args.begin(), args.end());
        const CliRun run = RunCli(withIni, dir);
        EXPECT_LE(run.status, 1) << run.err;
        // ordered_json keeps key order. Parsing and dumping with indent 2 plus a newline must
        // reproduce the output byte for byte, so any other spacing or key order fails.
        EXPECT_EQ(nlohmann::ordered_json::parse(run.out).dump(2) + "\n", run.out);
    }
}

// A process that opens the FIFO at path for writing (waiting for its reader),
// writes bytes, closes it and ends; ended by SIGALRM after a minute.
pid_t StartFifoWriter(const std::string& path, const fileio::Bytes& bytes) {
    // In the child, open blocks until a reader opens the FIFO, and alarm(60) ends the child if
    // none ever does. The loop continues after partial writes. _exit ends the child without
    // running the parent's exit handlers. The codes 1, 2 and 3 tell whether open, write or close
    // failed.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(60);
        const int fd = ::open(path.c_str(), O_WRONLY);
        if (fd < 0)
            ::_exit(1);
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n <= 0)
                ::_exit(2);
            done += static_cast<std::size_t>(n);
        }
        ::_exit(::close(fd) == 0 ? 0 : 3);
    }
    return pid;
}

// The writer's exit status; -1 when it ended otherwise.
int WaitFor(pid_t pid) {
    // A writer killed by SIGALRM or any other signal counts as -1. A test expecting 0 then fails.
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fileio::Bytes Of(const std::string& text) {
    return fileio::Bytes(text.begin(), text.end());
}

// A side that is no regular file is read once, whole: a FIFO whose writer
// has written everything and gone gives its bytes, of every kind, also past
// the first bytes read to tell the kind, and on both sides at once.
TEST_F(CliDiff, AFifoIsReadOnceAndItsKindToldFromItsBytes) {
    // The 20000 pairs make a text larger than a pipe holds. The writer blocks until the program
    // drains the FIFO, so the program must keep reading while the writer writes.
    std::vector<std::string> bumps;
    for (int i = 0; i < 20000; ++i)
        bumps.push_back(std::to_string(i % 900) + "," + std::to_string(i % 7));
    const std::string big = MakeMagicText(kBase, bumps);
    WriteBytes(dir / "big.dat", TrackHolding(Compiled(big)));
    const std::string fifo = dir / "side", fifo2 = dir / "side2";
    // Two FIFOs let the last run take both sides through pipes.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(fifo2.c_str(), 0600), 0);
    struct Case {
        const char* what;
        fileio::Bytes bytes;
        std::string other; // the regular side
        const char* kind;
    };
    const std::vector<Case> cases{
        {"a magic text", Of(MakeMagicText(kBase, kBaseBumps)), track, "magic-text"},
        {"a record file", Compiled(MakeMagicText(kBase, kBaseBumps)), track, "record"},
        {"a track file", ReadBytes(track), track, "track"},
        {"a magic text larger than a pipe holds", Of(big), dir / "big.dat", "magic-text"},
        {"a track file larger than a pipe holds", ReadBytes(dir / "big.dat"), dir / "big.dat",
         "track"},
    };
    // A FIFO gives its bytes only once, so each of the three runs starts a fresh writer. The runs
    // use the FIFO as side a, as side b with the JSON kind checked, and as both sides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t writer = StartFifoWriter(fifo, c.bytes);
        CliRun run = RunCliBounded({"--ini", ini, "diff", fifo, c.other}, dir);
        EXPECT_EQ(run.status, 0) << run.err << run.out;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(WaitFor(writer), 0);

        writer = StartFifoWriter(fifo, c.bytes);
        run = RunCliBounded({"diff", "--json", c.other, fifo}, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(json::parse(run.out)["b"]["kind"], c.kind);
        EXPECT_EQ(WaitFor(writer), 0);

        writer = StartFifoWriter(fifo, c.bytes);
        // The second FIFO carries the regular side's own bytes. Both sides then match.
        const pid_t writer2 = StartFifoWriter(fifo2, ReadBytes(c.other));
        run = RunCliBounded({"diff", fifo, fifo2}, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(WaitFor(writer), 0);
        EXPECT_EQ(WaitFor(writer2), 0);
    }

    // Different records through a FIFO are different.
    const pid_t writer = StartFifoWriter(fifo, Of(MakeMagicText(With(27, 104), kBaseBumps)));
    // A record that differs through a FIFO reports the single changed line and status 1.
    const CliRun run = RunCliBounded({"diff", track, fifo}, dir);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out, "line 27  0 -> 104\n");
    EXPECT_EQ(WaitFor(writer), 0);
}

// A side that is neither a magic text, nor a record file, nor shaped like a
// track file is refused, named: a magic text whose header line is damaged
// is not taken for a track file.
TEST_F(CliDiff, ASideOfNoKindIsRefusedByName) {
    const std::string fifo = dir / "side";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string good = MakeMagicText(kBase, kBaseBumps);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The header variants keep the good text after its first 16 characters, which is the length of
    // "[GP4 magic file]". Only the header line is damaged.
    const std::vector<Case> cases{
        {"a blank after the header", "[GP4 magic file] " + good.substr(16)},
        {"the header in lower case", "[gp4 magic file]" + good.substr(16)},
        {"a header line cut short", "[GP4 magic file" + good.substr(16)},
        {"a tag cut short", "MA0"},
        {"an empty file", ""},
        {"a text of 40 bytes", std::string(40, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fileio::Bytes bytes = Of(c.bytes);
        // Each of these byte strings must also fail as a track. The expected message embeds the
        // verdict that explains why.
        const std::optional<TrackFault> fault = FindTrackFault(bytes);
        ASSERT_TRUE(fault);
        WriteBytes(text, bytes);
        // The refusal is the same whichever side the file is on.
        for (const bool swapped : {false, true}) {
            const CliRun run = swapped ? Diff(text, track) : Diff(track, text);
            EXPECT_EQ(run.status, 2);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, ErrLine(text, Format(msg::kNoKindOfRecordFile,
                                                    TrackFaultVerdict(*fault).c_str())));
        }
        const pid_t writer = StartFifoWriter(fifo, bytes);
        const CliRun run = RunCliBounded({"diff", "--json", fifo, track}, dir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, ErrLine(fifo, Format(msg::kNoKindOfRecordFile,
                                                TrackFaultVerdict(*fault).c_str())));
        EXPECT_EQ(WaitFor(writer), 0);
    }
    // A device that gives nothing.
    const CliRun run = RunCliBounded({"diff", track, "/dev/null"}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              ErrLine("/dev/null", Format(msg::kNoKindOfRecordFile,
                                          TrackFaultVerdict(*FindTrackFault({})).c_str())));
}

} // namespace

#else

#include <gtest/gtest.h>

// Skipped on Windows, where these process-based tests cannot run.
TEST(CliDiffProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
