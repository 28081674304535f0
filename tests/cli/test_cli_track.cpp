// torvex4-cli info and check, run as the real program.
#if !defined(_WIN32)

#include "core/base/Messages.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

class CliInfo : public ::testing::Test {
  protected:
    void SetUp() override { WriteBytes(track, original); }
    TempDir dir;
    std::string track = dir / "t.dat";
    // The byte before the checksum is 0x00, so a block put there is found.
    fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(24, 0));
};

TEST_F(CliInfo, ATrackWithoutABlockHasNoEntries) {
    const CliRun run = RunCli({"info", track}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadBytes(track), original);
}

TEST_F(CliInfo, SetDeleteAndReadBack) {
    CliRun run = RunCli({"info", track, "--set", "Author=Ann", "--set", "b=x=y", "c=3"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    const fileio::Bytes written = ReadBytes(track);
    EXPECT_TRUE(CheckTrack(written).AllRight());
    const std::string block = "#GP4INFO|Author|Ann|b|x=y|c|3|#";
    ASSERT_EQ(written.size(), original.size() + block.size());
    EXPECT_EQ(std::string(written.end() - 4 - static_cast<std::ptrdiff_t>(block.size()),
                          written.end() - 4),
              block);

    run = RunCli({"info", track}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Author=Ann\nb=x=y\nc=3\n");

    // Names are matched without regard to case; a set replaces the entry, in
    // the spelling given.
    run = RunCli({"info", track, "--delete", "AUTHOR", "--set", "C=4"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RunCli({"info", track}, dir).out, "b=x=y\nC=4\n");
    EXPECT_TRUE(CheckTrack(ReadBytes(track)).AllRight());
}

TEST_F(CliInfo, TextsTheBlockCannotHoldAreRefused) {
    ASSERT_EQ(RunCli({"info", track, "--set", "a=1"}, dir).status, 0);
    const fileio::Bytes before = ReadBytes(track);
    for (const char* setting : {"a=1|2", "b#=3"}) {
        const CliRun run = RunCli({"info", track, "--set", setting}, dir);
        EXPECT_EQ(run.status, 1) << setting;
        EXPECT_EQ(run.err.rfind("torvex4-cli: " + track + ": ", 0), 0u) << run.err;
        EXPECT_EQ(ReadBytes(track), before) << setting;
    }
}

TEST_F(CliInfo, ABlockReadInPartIsPrintedWithAWarningAndNeverRewritten) {
    const std::string body = std::string(24, '\0') + "#GP4INFO|title|Monza|author|Jo#2|year|2004|#";
    const fileio::Bytes partial = MakeTrack(0, 4, fileio::Bytes(body.begin(), body.end()));
    WriteBytes(track, partial);

    CliRun run = RunCli({"info", track}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "title=Monza\n"); // "author=Jo" is the last pair formed
    EXPECT_EQ(run.err, ErrLine(track, msg::kGP4InfoPartialRead));

    for (const std::vector<std::string>& edit : {std::vector<std::string>{"--set", "a=1"},
                                                 {"--delete", "title"},
                                                 {"--set", "year=2005"}}) {
        std::vector<std::string> args{"info", track};
        args.insert(args.end(), edit.begin(), edit.end());
        run = RunCli(args, dir);
        EXPECT_EQ(run.status, 1) << edit[1];
        EXPECT_EQ(run.err, ErrLine(track, msg::kGP4InfoPartial)) << edit[1];
        EXPECT_EQ(ReadBytes(track), partial) << edit[1];
    }
}

TEST_F(CliInfo, WhatChangesNothingWritesNothing) {
    for (const std::vector<std::string>& edit :
         {std::vector<std::string>{"--delete", "none"}, {"--set", "none="}}) {
        std::vector<std::string> args{"info", track};
        args.insert(args.end(), edit.begin(), edit.end());
        const CliRun run = RunCli(args, dir);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(ReadBytes(track), original) << edit[1]; // no empty block added
    }
}

TEST_F(CliInfo, ThreeWritesAfterTrackDataWithoutAZeroKeepOneBlock) {
    fileio::Bytes body(24, 0);
    body.back() = 0x41;
    const fileio::Bytes plain = MakeTrack(0, 4, body);
    WriteBytes(track, plain);
    for (const char* setting : {"a=1", "b=2", "c=3"})
        ASSERT_EQ(RunCli({"info", track, "--set", setting}, dir).status, 0) << setting;
    EXPECT_EQ(RunCli({"info", track}, dir).out, "a=1\nb=2\nc=3\n");
    const fileio::Bytes now = ReadBytes(track);
    const std::string block = std::string(1, '\0') + "#GP4INFO|a|1|b|2|c|3|#";
    ASSERT_EQ(now.size(), plain.size() + block.size());
    EXPECT_EQ(std::string(now.end() - 4 - static_cast<std::ptrdiff_t>(block.size()), now.end() - 4),
              block);
    EXPECT_TRUE(CheckTrack(now).AllRight());
}

TEST_F(CliInfo, NamesAreMatchedByLetterInUtf8) {
    // Greek kappa and iota with tonos are two names; E acute in either case one.
    const CliRun run = RunCli({"info", track, "--set", "\xCE\x9A=1", "--set", "\xCE\x8A=2", "--set",
                               "\xC3\x89t\xC3\xA9=3", "--set", "\xC3\xA9T\xC3\x89=4"},
                              dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(RunCli({"info", track}, dir).out, "\xCE\x9A=1\n\xCE\x8A=2\n\xC3\xA9T\xC3\x89=4\n");
    EXPECT_EQ(RunCli({"info", track, "--delete", "\xCE\xBA", "--delete", "\xC3\x89T\xC3\xA9"}, dir)
                  .status,
              0);
    EXPECT_EQ(RunCli({"info", track}, dir).out, "\xCE\x8A=2\n");
}

TEST_F(CliInfo, AMissingTrackFile) {
    const CliRun run = RunCli({"info", dir / "none.dat"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, ErrLine(dir / "none.dat", msg::kIoFileNotFound));
}

fileio::Bytes GoodTrack() {
    return MakeTrack(0, 40, fileio::Bytes(40, 0x33));
}

struct CheckCase {
    const char* name;
    fileio::Bytes (*make)();
    int status;
    const char* verdict; // the start of the line after "FILE: "
};

void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name << ": status " << c.status << ", " << testsupport::Quoted(c.verdict);
}

class CliCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CliCheck, TellsWhatIsWrong) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    const fileio::Bytes bytes = GetParam().make();
    WriteBytes(track, bytes);
    const CliRun run = RunCli({"check", track}, dir);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    const std::string start = track + ": " + GetParam().verdict;
    EXPECT_EQ(run.out.rfind(start, 0), 0u) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
    EXPECT_EQ(run.out.back(), '\n');
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadBytes(track), bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Files, CliCheck,
    ::testing::Values(CheckCase{"Good", GoodTrack, 0, "ok\n"},
                      CheckCase{"BadChecksum",
                                [] {
                                    fileio::Bytes b = GoodTrack();
                                    fileio::StoreU16(&b[b.size() - 4], 0x1234);
                                    fileio::StoreU16(&b[b.size() - 2], 0xABCD);
                                    return b;
                                },
                                1, "checksum wrong (holds 1234 ABCD, should be "},
                      CheckCase{"BadSizeWord",
                                [] {
                                    fileio::Bytes b = GoodTrack();
                                    fileio::StoreU32(&b[kChecksumOffsetWord], 5);
                                    StoreChecksum(b);
                                    return b;
                                },
                                1, "word at 8 wrong (holds 5, should be 72)\n"},
                      CheckCase{"TooShort", [] { return fileio::Bytes(20, 1); }, 1,
                                "not a track file (20 bytes, a header and a checksum take 36)\n"},
                      CheckCase{
                          "SectionPastTheEnd",
                          [] {
                              fileio::Bytes b = GoodTrack();
                              fileio::StoreU32(&b[kNextOffsetWord], 41);
                              StoreChecksum(b);
                              return b;
                          },
                          1,
                          "not a track file (the word at 24 places a section at byte 73, past the "
                          "checksum at 72)\n"}),
    testsupport::CaseName());

// The verdicts that carry numbers, spelt out.
TEST(CliCheckVerdict, NumbersOfTheFaults) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    fileio::Bytes b = GoodTrack();
    fileio::StoreU32(&b[kChecksumOffsetWord], 5);
    const TrackChecksum rightAfter = ComputeChecksum(b);
    fileio::StoreU16(&b[b.size() - 4], 0x1234);
    fileio::StoreU16(&b[b.size() - 2], 0xABCD);
    WriteBytes(track, b);
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "%s: checksum wrong (holds 1234 ABCD, should be %04X %04X); word at 8 wrong "
                  "(holds 5, should be %zu)\n",
                  track.c_str(), rightAfter.byteSum, rightAfter.rotatingSum, b.size() - 4);
    const CliRun run = RunCli({"check", track}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, expected);
}

TEST(CliCheckFix, RepairsAndThenAllIsRight) {
    TempDir dir;
    const std::string a = dir / "a.dat", b = dir / "b.dat";
    const fileio::Bytes good = GoodTrack();
    fileio::Bytes damaged = good;
    fileio::StoreU32(&damaged[kChecksumOffsetWord], 0);
    damaged[damaged.size() - 1] ^= 0x40;
    WriteBytes(a, damaged);
    WriteBytes(b, good);

    CliRun run = RunCli({"check", "--fix", a, b}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind(a + ": repaired: checksum wrong", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("word at 8 wrong (holds 0, "), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\n" + b + ": ok\n"), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(a), good);
    EXPECT_EQ(ReadBytes(b), good);

    run = RunCli({"check", a, b}, dir);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, a + ": ok\n" + b + ": ok\n");
}

TEST(CliCheckFix, WhatCannotBeReadOrRepairedIsToldAndTheRestDone) {
    TempDir dir;
    const std::string shortFile = dir / "short.dat", bad = dir / "bad.dat";
    WriteBytes(shortFile, fileio::Bytes(10, 0));
    fileio::Bytes damaged = GoodTrack();
    damaged[40] ^= 1;
    WriteBytes(bad, damaged);

    CliRun run = RunCli({"check", "--fix", dir / "missing.dat", shortFile, bad}, dir);
    EXPECT_EQ(run.status, 1);
    const std::string tooShort = TrackFaultText(*FindTrackFault(fileio::Bytes(10, 0)), shortFile);
    EXPECT_NE(tooShort.find(" 10 bytes"), std::string::npos) << tooShort;
    EXPECT_EQ(run.err,
              ErrLine(dir / "missing.dat", msg::kIoFileNotFound) + ErrLine(shortFile, tooShort));
    EXPECT_EQ(ReadBytes(shortFile), fileio::Bytes(10, 0));
    EXPECT_TRUE(CheckTrack(ReadBytes(bad)).AllRight());
    EXPECT_EQ(run.out.rfind(bad + ": repaired: checksum wrong", 0), 0u) << run.out;

    // Without --fix a missing file is a problem too, and the others are looked at.
    run = RunCli({"check", dir / "missing.dat", bad}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, bad + ": ok\n");
}

} // namespace

#else

#include <gtest/gtest.h>

TEST(CliTrackProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
