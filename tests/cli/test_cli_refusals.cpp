// Files that cannot be track files, given to every command that writes a
// track file, run as the real programs: each one is refused with a message
// naming the file, and nothing at all changes in its folder.
#if !defined(_WIN32)

#include "core/base/Messages.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

struct NotATrack {
    const char* name;
    fileio::Bytes (*make)();
};

void PrintTo(const NotATrack& c, std::ostream* os) {
    *os << c.name << " (" << c.make().size() << " bytes)";
}

fileio::Bytes GoodTrack() {
    return MakeTrack(0, 8, fileio::Bytes(40, 0x33));
}

fileio::Bytes WithWord(std::uint64_t at, std::uint32_t value) {
    fileio::Bytes b = GoodTrack();
    fileio::StoreU32(&b[at], value);
    StoreChecksum(b);
    return b;
}

const NotATrack kNotTracks[] = {
    {"Empty", [] { return fileio::Bytes{}; }},
    {"TwentyBytes", [] { return fileio::Bytes(20, 0x41); }},
    {"OneShortOfHeaderAndChecksum", [] { return fileio::Bytes(35, 0); }},
    {"AMagicTextFile",
     [] {
         const std::string text = MakeMagicText({1, 2, 3}, {"5,7"});
         return fileio::Bytes(text.begin(), text.end());
     }},
    {"ATextFile",
     [] {
         const std::string text = "Notes about the Monza track, kept beside it.\n";
         return fileio::Bytes(text.begin(), text.end());
     }},
    {"MagicSectionPastTheChecksum", [] { return WithWord(kMagicOffsetWord, 41); }},
    {"NextSectionPastTheChecksum", [] { return WithWord(kNextOffsetWord, 41); }},
    {"NextSectionAt4GiB", [] { return WithWord(kNextOffsetWord, 0xFFFFFFFFu); }},
};

struct Command {
    const char* name;
    std::vector<std::string> (*args)(const std::string& track, const std::string& magic);
};

const Command kWritingCommands[] = {
    {"insert",
     [](const std::string& t, const std::string& m) {
         return std::vector<std::string>{"insert", t, m};
     }},
    {"insert --backup",
     [](const std::string& t, const std::string& m) {
         return std::vector<std::string>{"insert", "--backup", t, m};
     }},
    {"check --fix",
     [](const std::string& t, const std::string&) {
         return std::vector<std::string>{"check", "--fix", t};
     }},
    {"info --set",
     [](const std::string& t, const std::string&) {
         return std::vector<std::string>{"info", t, "--set", "author=Ann"};
     }},
    {"info --delete",
     [](const std::string& t, const std::string&) {
         return std::vector<std::string>{"info", t, "--delete", "author"};
     }},
};

// The folder's files but the captured output of the last run.
std::vector<std::string> FolderEntries(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        if (e.path().filename() != "cli-out.txt" && e.path().filename() != "cli-err.txt")
            names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class NotATrackFile : public ::testing::TestWithParam<NotATrack> {
  protected:
    void SetUp() override {
        bytes = GetParam().make();
        ASSERT_TRUE(FindTrackFault(bytes).has_value()) << "the fixture is a track file";
        message = TrackFaultText(*FindTrackFault(bytes), track);
        WriteBytes(track, bytes);
        WriteText(magic, MakeMagicText({1, 2}, {"3,4"}));
        before = FolderEntries(dir);
    }
    TempDir dir;
    std::string track = dir / "t.dat";
    std::string magic = dir / "m.md3";
    fileio::Bytes bytes;
    std::string message;
    std::vector<std::string> before;
};

TEST_P(NotATrackFile, IsRefusedUnchangedByEveryWritingCommand) {
    for (const Command& command : kWritingCommands) {
        SCOPED_TRACE(command.name);
        const CliRun run = RunCli(command.args(track, magic), dir);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, "torvex4-cli: " + track + ": " + message + "\n");
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(ReadBytes(track), bytes);
        EXPECT_EQ(FolderEntries(dir), before); // no backup, no temporary
    }
    SCOPED_TRACE("batch mode");
    const CliRun run = RunProgram(TORVEX4_EXE, {track, magic}, dir);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(track), bytes);
    EXPECT_EQ(FolderEntries(dir), before);
}

TEST_P(NotATrackFile, IsReportedByCheck) {
    const CliRun run = RunCli({"check", track}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, track + ": " + TrackFaultVerdict(*FindTrackFault(bytes)) + "\n");
    EXPECT_EQ(run.out.rfind(track + ": not a track file (", 0), 0u) << run.out;
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Files, NotATrackFile, ::testing::ValuesIn(kNotTracks),
                         testsupport::CaseName());

// The smallest track file, and one whose sections both start at its
// checksum, are track files to every command.
TEST(TrackFileLimits, TheSmallestTrackFilesAreAccepted) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    WriteText(dir / "m.md3", MakeMagicText({1, 2}, {"3,4"}));
    for (const fileio::Bytes& bytes : {MakeTrack(0, 0, {}), MakeTrack(4, 4, fileio::Bytes(4, 0))}) {
        for (const Command& command : kWritingCommands) {
            SCOPED_TRACE(command.name);
            WriteBytes(track, bytes);
            const CliRun run = RunCli(command.args(track, dir / "m.md3"), dir);
            EXPECT_EQ(run.status, 0) << run.err;
        }
    }
}

} // namespace

#else

#include <gtest/gtest.h>

TEST(CliRefusalsProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start torvex4-cli through a POSIX shell; on Windows "
                    "scripts/ci-windows runs the command-line round trip itself";
}

#endif
