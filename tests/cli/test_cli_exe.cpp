// torvex4-cli table and create, on a GP4.EXE made by the test.
#if !defined(_WIN32)

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/base/Messages.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicWriter.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

// Fixture shared by every test here. SetUp gives each test a fresh temporary folder holding a
// synthetic GP4.EXE and an ini with two descriptions. The descriptions array mirrors that ini, so
// a test can format the expected magic text itself and compare it with what the command-line tool
// wrote.
class CliExe : public ::testing::Test {
  protected:
    void SetUp() override {
        // The executable is written again before every test, so a test that shrinks, grows or
        // corrupts exePath leaves no trace for the next one.
        WriteBytes(exePath, SyntheticGp4Exe().bytes);
        WriteText(dir / "my.ini", "[descriptions]\ndesc1=one\ndesc74=seventy-four\n");
        // These must match desc1 and desc74 in my.ini. Any test that passes --ini compares output
        // formatted with exactly these two entries.
        descriptions[1] = "one";
        descriptions[74] = "seventy-four";
    }
    TempDir dir;
    // Declared after dir on purpose: members are built in declaration order, so dir already exists
    // when the path is joined.
    std::string exePath = dir / "GP4.EXE";
    // Value-initialised with {}, so every entry other than 1 and 74 stays empty.
    DescriptionArray descriptions{};
};

TEST_F(CliExe, TableListsTheSeventeenEntries) {
    const CliRun run = RunCli({"table", exePath}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string expected;
    for (int k = 1; k <= kTrackCount; ++k) {
        char line[64];
        // Each expected row is the track number in 2 columns, its table offset in 10 and its
        // record size in 6. For k = 7 the row starts " 7".
        std::snprintf(line, sizeof line, "%2d %10u %6zu\n", k, At(SyntheticGp4Exe().offsets, k),
                      At(SyntheticGp4Exe().records, k).size());
        expected += line;
    }
    EXPECT_EQ(run.out, expected);
}

TEST_F(CliExe, AFileOfAnotherSizeIsRefused) {
    // One byte short and one byte long. Both must be refused, so only the exact size passes.
    for (std::uint64_t size : {kGp4ExeSize - 1, kGp4ExeSize + 1}) {
        fileio::Bytes other = SyntheticGp4Exe().bytes;
        // Growing pads the copy with a zero byte and shrinking drops its last byte; the contents
        // are otherwise unchanged.
        other.resize(size, 0);
        WriteBytes(exePath, other);
        char text[200];
        // The expected text comes from the same message format the tool uses, filled in with the
        // actual size and the required size.
        std::snprintf(text, sizeof text, msg::kCliExeRefused, static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(kGp4ExeSize));
        // Both commands must refuse the file before doing any work. table prints nothing, and
        // create writes no file.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"table", exePath},
              std::vector<std::string>{"create", exePath, "all"}}) {
            const CliRun run = RunCli(args, dir);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, ErrLine(exePath, text));
        }
        // Confirms that create all stopped before writing even the first track.
        EXPECT_FALSE(fileio::FileExists(dir / "magic4_01.md3"));
    }
}

TEST_F(CliExe, TableTellsABadEntry) {
    fileio::Bytes bad = SyntheticGp4Exe().bytes;
    // Track 3 starts beyond the end of the file.
    fileio::StoreU32(&bad[kGp4ExeTableOffset + 8],
                     static_cast<std::uint32_t>(kGp4ExeSize) + 16 + kGp4ExeImageBase);
    WriteBytes(exePath, bad);
    const CliRun run = RunCli({"table", exePath}, dir);
    EXPECT_EQ(run.status, 1);
    // The bad entry does not stop the listing: there is still one line per track, but the status
    // is 1 and stderr names the file.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), kTrackCount);
    EXPECT_NE(run.err.find("torvex4-cli: " + exePath + ": "), std::string::npos) << run.err;

    // Asking for that track writes nothing; the others are written.
    const CliRun create = RunCli({"--ini", dir / "my.ini", "create", exePath, "3"}, dir);
    EXPECT_EQ(create.status, 1);
    EXPECT_FALSE(fileio::FileExists(dir / "magic4_03.md3"));
}

TEST_F(CliExe, CreateOneTrackIntoTheCurrentFolder) {
    // "$11" is a hexadecimal track number, 0x11 = 17. With no --dir, only the bare file name is
    // printed and written.
    const CliRun run = RunCli({"--ini", dir / "my.ini", "create", exePath, "$11"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "magic4_17.md3\n");
    EXPECT_EQ(ReadText(dir / "magic4_17.md3"),
              FormatMagicText(SyntheticGp4Exe().records[17], descriptions));
}

TEST_F(CliExe, CreateAllIntoAFolder) {
    std::filesystem::create_directory(dir / "out");
    // GP4.EXE named relative to the current folder, which --dir does not change for it.
    const CliRun run = RunCli({"create", "GP4.EXE", "all", "--dir", "out", "--ini", "my.ini"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string expected;
    for (int k = 1; k <= kTrackCount; ++k) {
        const std::string name = MagicFileNameForTrack(k);
        // Printed paths keep the --dir argument as it was given ("out/") and follow the track
        // order 1 to 17.
        expected += "out/" + name + "\n";
        EXPECT_EQ(ReadText(dir / ("out/" + name)),
                  FormatMagicText(At(SyntheticGp4Exe().records, k), descriptions))
            << name;
    }
    EXPECT_EQ(run.out, expected);
    // Nothing may also appear in the current folder.
    EXPECT_FALSE(fileio::FileExists(dir / "magic4_01.md3"));
}

TEST_F(CliExe, CreateIntoAMissingFolder) {
    const CliRun run = RunCli({"create", exePath, "1", "--dir", dir / "nowhere"}, dir);
    EXPECT_EQ(run.status, 1);
    // A missing --dir folder is a file problem reported against the folder path, so the status is
    // 1, not the usage status 2.
    EXPECT_EQ(run.err, ErrLine(dir / "nowhere", msg::kIoFileNotFound));
}

} // namespace

#else

#include <gtest/gtest.h>

// On Windows the whole suite is reduced to this single skipped test.
TEST(CliExeProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
