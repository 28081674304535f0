// torvex4-cli set: values and the bump table of a track's stored record
// changed in place, judged by diff and check of the real program.
#if !defined(_WIN32)

#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicRecordValues.h"
#include "core/track/StoredRecord.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Values chosen so that every line differs from 0 and from the values set
// below; within every slot's range.
std::vector<std::int32_t> BaseValues() {
    std::vector<std::int32_t> v;
    for (int line = 1; line <= static_cast<int>(kMagicValueLines); ++line)
        v.push_back(line % 50 + 1);
    return v;
}

fileio::Bytes TrackHolding(const std::vector<std::int32_t>& values,
                           const std::vector<std::string>& bumps) {
    const std::string text = MakeMagicText(values, bumps);
    const fileio::Bytes tagged = *CompileMagicRecord(fileio::Bytes(text.begin(), text.end()));
    return PlanInsertion(MakeTrack(0, 4, fileio::Bytes(40, 7)), tagged)->file;
}

MagicRecordValues StoredIn(const fileio::Bytes& track) {
    return DecodeRecordValues(FindStoredRecord(track));
}

class CliSet : public ::testing::Test {
  protected:
    void SetUp() override {
        original = TrackHolding(BaseValues(), {"5,7", "1,2", "300,400"});
        WriteBytes(track, original);
        WriteBytes(old, original);
    }
    CliRun Set(std::vector<std::string> args) {
        args.insert(args.begin(), {"set", track});
        return RunCli(args, dir);
    }
    std::vector<std::string> FilesInDir() {
        std::vector<std::string> names;
        for (auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().filename().string().rfind("cli-", 0) != 0) // the captured outputs
                names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    TempDir dir;
    std::string track = dir / "track.dat";
    std::string old = dir / "old.dat";
    fileio::Bytes original;
};

TEST_F(CliSet, ChangesExactlyTheLinesNamedAndKeepsTheChecksumRight) {
    const CliRun run = Set({"40=12", "82=-5"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");

    const CliRun diff = RunCli({"diff", old, track}, dir);
    EXPECT_EQ(diff.status, 1) << diff.err;
    EXPECT_EQ(diff.out, Format("line 40  %d -> 12\nline 82  %d -> -5\n", 40 % 50 + 1, 82 % 50 + 1));
    const CliRun check = RunCli({"check", track}, dir);
    EXPECT_EQ(check.status, 0) << check.out << check.err;

    MagicRecordValues want = StoredIn(original);
    want.values[39] = 12;
    want.values[81] = -5;
    EXPECT_EQ(StoredIn(ReadBytes(track)), want);
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"old.dat", "track.dat"}));
}

TEST_F(CliSet, EverySpellingOfTheMagicTextAndEveryLimitIsTaken) {
    // Line 1 pair word, 35 byte, 37 unsigned 16-bit, 25 signed 32-bit.
    const CliRun run = Set({"1=-151", "35=$FF", "37=0xFFFF", "25=-2147483648", "2=+104", "26= 0"});
    ASSERT_EQ(run.status, 0) << run.err;
    const MagicRecordValues got = StoredIn(ReadBytes(track));
    EXPECT_EQ(got.values[0], -151);
    EXPECT_EQ(got.values[1], 104);
    EXPECT_EQ(got.values[34], 255);
    EXPECT_EQ(got.values[36], 65535);
    EXPECT_EQ(got.values[24], -2147483647 - 1);
    EXPECT_EQ(got.values[25], 0);
}

TEST_F(CliSet, AValueOutOfRangeIsRefusedAndNothingIsWritten) {
    struct Case {
        std::vector<std::string> changes;
        std::string message;
    };
    const std::vector<Case> cases{
        {{"40=65536"}, Format(msg::kValueRefused, 40, 0LL, 65535LL, "65536")},
        {{"40=12", "3=-152"}, Format(msg::kValueRefused, 3, -151LL, 104LL, "-152")},
        {{"35=256", "40=12"}, Format(msg::kValueRefused, 35, 0LL, 255LL, "256")},
        {{"25=2147483648"},
         Format(msg::kValueRefused, 25, -2147483648LL, 2147483647LL, "2147483648")},
        {{"40=12x"}, Format(msg::kValueRefused, 40, 0LL, 65535LL, "12x")},
        {{"40="}, Format(msg::kValueRefused, 40, 0LL, 65535LL, "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.changes.front());
        const CliRun run = Set(c.changes);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, ErrLine(track, c.message));
        EXPECT_EQ(ReadBytes(track), original);
    }
    EXPECT_EQ(FilesInDir(), (std::vector<std::string>{"old.dat", "track.dat"}));
}

TEST_F(CliSet, AMalformedChangeIsAUsageError) {
    for (const std::vector<std::string>& changes : std::vector<std::vector<std::string>>{
             {"40"}, {"0=1"}, {"140=1"}, {"=5"}, {"x=5"}, {"$28=1"}, {"40=1", "40=2"}, {}}) {
        SCOPED_TRACE(changes.empty() ? "no change" : changes.front());
        const CliRun run = Set(changes);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(msg::kCliUsageHint), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(track), original);
    }
}

TEST_F(CliSet, BumpsFromAFileReplaceTheTable) {
    WriteText(dir / "pairs.txt", "9,9\r\n\r\n1,2\n65534,0\n");
    const CliRun run = Set({"--bumps", dir / "pairs.txt"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StoredIn(ReadBytes(track)).bumps,
              (std::vector<MagicBumpPair>{{9, 9}, {1, 2}, {65534, 0}}));
    EXPECT_EQ(StoredIn(ReadBytes(track)).values, StoredIn(original).values);

    const CliRun diff = RunCli({"diff", old, track}, dir);
    EXPECT_EQ(diff.status, 1);
    // Only the bump table differs: the pairs only one side has, and no line.
    EXPECT_EQ(diff.out.rfind("bump table  3 -> 3 pairs\n", 0), 0u) << diff.out;
    EXPECT_EQ(diff.out.find("line "), std::string::npos) << diff.out;
    for (const char* pair :
         {"+ 9,9  pair 1\n", "+ 65534,0  pair 3\n", "- 5,7  pair 1\n", "- 300,400  pair 3\n"})
        EXPECT_NE(diff.out.find(pair), std::string::npos) << pair << diff.out;
    EXPECT_EQ(diff.out.find("1,2"), std::string::npos) << diff.out; // kept
    EXPECT_EQ(RunCli({"check", track}, dir).status, 0);

    // An empty file empties the table; values and bumps change together.
    WriteText(dir / "none.txt", "");
    ASSERT_EQ(Set({"--bumps", dir / "none.txt", "40=1"}).status, 0);
    EXPECT_TRUE(StoredIn(ReadBytes(track)).bumps.empty());
    EXPECT_EQ(StoredIn(ReadBytes(track)).values[39], 1);
}

TEST_F(CliSet, ABadBumpFileIsRefusedNamingTheFileAndTheLine) {
    const std::string pairs = dir / "pairs.txt";
    WriteText(pairs, "1,2\n3,65535\n");
    CliRun run = Set({"--bumps", pairs, "40=12"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              ErrLine(pairs, Format(msg::kBumpPairLineRefused, 2, msg::kBumpWordIsTerminator)));
    EXPECT_EQ(ReadBytes(track), original);

    run = Set({"--bumps", dir / "missing.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("missing.txt"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(track), original);
}

TEST_F(CliSet, ATrackWithoutARecordIsRefusedAsExtractRefusesIt) {
    const fileio::Bytes bare = MakeTrack(36, 40, fileio::Bytes(40, 7));
    WriteBytes(track, bare);
    const CliRun extract = RunCli({"extract", track}, dir);
    ASSERT_EQ(extract.status, 1);
    const CliRun run = Set({"40=12"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, extract.err);
    EXPECT_EQ(run.err, ErrLine(track, msg::kNoCustomMagic));
    EXPECT_EQ(ReadBytes(track), bare);

    const CliRun missing = RunCli({"set", dir / "none.dat", "40=12"}, dir);
    EXPECT_EQ(missing.status, 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "none.dat"));
}

TEST_F(CliSet, BackupKeepsTheTrackAsItWas) {
    const CliRun run = Set({"--backup", "40=12"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "track.bak"), original);
    EXPECT_NE(ReadBytes(track), original);
}

TEST_F(CliSet, ProcessesSettingOneTrackAtOnceLoseNoChange) {
    // Each process reads the record, changes one line and writes it back: the
    // lock is held from the read to the rewrite, so no change is lost.
    constexpr int kProcesses = 24;
    std::string script = "cd " + ShellQuote(dir.Path()) + " && {";
    for (int k = 0; k < kProcesses; ++k)
        script += " { " + ShellQuote(TORVEX4_CLI_EXE) + " set track.dat " + std::to_string(41 + k) +
                  "=1000 2>>errors.txt || echo failed >>errors.txt; } &";
    script += " wait; }";
    ASSERT_EQ(std::system(script.c_str()), 0);
    EXPECT_EQ(ReadText(dir / "errors.txt"), "");
    const MagicRecordValues got = StoredIn(ReadBytes(track));
    for (int k = 0; k < kProcesses; ++k)
        EXPECT_EQ(got.values[static_cast<std::size_t>(40 + k)], 1000) << "line " << 41 + k;
    EXPECT_EQ(RunCli({"check", track}, dir).status, 0);
}

} // namespace

#endif
