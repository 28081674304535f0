// The batch insertion, run as the real program.
#include "app/BatchMode.h"
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

// The program runs as a child process through a POSIX shell; a Windows build
// shows message boxes instead of writing to standard error.
#ifndef _WIN32
#include <sys/wait.h>

namespace {

struct ProgramRun {
    int status;
    std::string err;
};

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// limits: shell commands run before the program, as "ulimit -f 2".
ProgramRun RunProgram(const std::vector<std::string>& args, const TempDir& dir,
                      const std::string& limits = "") {
    // Appended piece by piece: "text" + Quote(...) makes GCC 12 at -O3 warn of
    // overlapping copies inside std::string (-Wrestrict) that cannot happen.
    std::string cmd = limits.empty() ? "" : limits + "; ";
    cmd.append("exec ").append(Quote(TORVEX4_EXE));
    for (const auto& a : args)
        cmd.append(" ").append(Quote(a));
    cmd.append(" 2>").append(Quote(dir / "stderr.txt")).append(" </dev/null");
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadText(dir / "stderr.txt")};
}

} // namespace
#endif

TEST(BatchArguments, ExtensionsDecideTheRole) {
    EXPECT_EQ(ClassifyArgument("a/x.dat"), ArgumentKind::Track);
    EXPECT_EQ(ClassifyArgument("X.Dat"), ArgumentKind::Track);
    EXPECT_EQ(ClassifyArgument("x.dat2"), ArgumentKind::Other);
    for (const char* m : {"y.md", "y.MD2", "y.md3"})
        EXPECT_EQ(ClassifyArgument(m), ArgumentKind::Magic) << m;
    EXPECT_EQ(ClassifyArgument("y.md4"), ArgumentKind::Other);
    EXPECT_EQ(ClassifyArgument("dir.dat/file"), ArgumentKind::Other);
    EXPECT_EQ(ClassifyArgument("noext"), ArgumentKind::Other);
}

#ifndef _WIN32
class BatchProcess : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteText(magic, MakeMagicText({5, 6}, {"1,2"}));
        WriteBytes(track, original);
    }
    TempDir dir;
    std::string magic = dir / "my magic.md3"; // a blank inside: one argument
    std::string track = dir / "track.dat";
    fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(40, 7));
};

TEST_F(BatchProcess, InsertsInEitherOrderWithTheSameResult) {
    ProgramRun a = RunProgram({track, magic}, dir);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.err, "");
    fileio::Bytes first = ReadBytes(track);
    EXPECT_TRUE(ChecksumIsRight(first));
    EXPECT_GT(first.size(), original.size());

    WriteBytes(track, original);
    ProgramRun b = RunProgram({magic, track}, dir);
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(ReadBytes(track), first);
}

TEST_F(BatchProcess, ExitStatusesSayWhyNothingWasInserted) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err; // the message, after "torvex4: Error: " where it has a caption
    };
    WriteText(dir / "bad.md", "not magic\r\n");
    WriteText(dir / "cut.md", MakeMagicText({}, {"1,2", "65535,5", "7,8"}));
    WriteBytes(dir / "broken.dat", MakeTrack(0, 1000, fileio::Bytes(8, 0)));
    // The stored record's section is followed by a section that starts before it.
    fileio::Bytes body(8, 0);
    const fileio::Bytes stored = MakeTaggedRecord(1, {});
    body.insert(body.end(), stored.begin(), stored.end());
    WriteBytes(dir / "damaged.dat", MakeTrack(8, 0, body));
    // A track file that the record would take past 4 GB: sparse, no room taken.
    const std::string nearLimit = dir / "near4gb.dat";
    const fileio::Bytes empty = MakeTrack(0, 0, {});
    WriteBytes(nearLimit, fileio::Bytes(empty.begin(), empty.begin() + 32));
    std::filesystem::resize_file(nearLimit, (std::uint64_t{1} << 32) - 100);
    std::filesystem::create_directory(dir / "folder.dat");
    const std::vector<Case> cases{
        {{track, dir / "x.txt"}, 2, "usage"},
        {{track, track}, 2, "usage"},
        {{track, dir / "missing.md3"}, 2, "Error: " + dir / "missing.md3" + ": File not found!\n"},
        {{dir / "missing.dat", magic}, 2, "Error: " + dir / "missing.dat" + ": File not found!\n"},
        {{dir / "folder.dat", magic}, 2, "Error: " + dir / "folder.dat" + ": File not found!\n"},
        {{track, dir / "bad.md"},
         2,
         "Error: " + dir / "bad.md" + ": This file doesn't appear to be a valid GP4 Magic file!\n"},
        {{track, dir / "cut.md"},
         2,
         "Error: " + dir / "cut.md" + ": " + Format(msg::kBumpWordEndsTable, 146) + "\n"},
        // The message names the file itself: not twice.
        {{dir / "broken.dat", magic}, 2, "Error: " + dir / "broken.dat" + " is not a track file: "},
        {{dir / "damaged.dat", magic},
         2,
         "Error: " + dir / "damaged.dat" + ": " + msg::kNextBeforeMagic + "\n"},
        {{nearLimit, magic}, 2, "Error: " + nearLimit + ": " + msg::kTrackTooLarge + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.err);
        const fileio::Bytes before = ReadBytes(dir / "damaged.dat");
        ProgramRun r = RunProgram(c.args, dir);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        EXPECT_EQ(ReadBytes(track), original);
        EXPECT_EQ(ReadBytes(dir / "damaged.dat"), before);
    }
    EXPECT_EQ(fileio::FileSize(nearLimit), (std::uint64_t{1} << 32) - 100);
    std::filesystem::remove(nearLimit);
    // A write that fails for real: the new file is larger than the file-size
    // limit (in blocks of 512 or 1024 bytes), and the signal for it ignored;
    // the message tells of the limit.
    WriteBytes(track, MakeTrack(0, 4, fileio::Bytes(8000, 7)));
    const fileio::Bytes big = ReadBytes(track);
    ProgramRun io = RunProgram({track, magic}, dir, "trap '' XFSZ; ulimit -f 4");
    EXPECT_EQ(io.status, 1) << io.err;
    EXPECT_NE(io.err.find("Exception IoError in module torvex4 at "), std::string::npos) << io.err;
    EXPECT_NE(io.err.find("File too large: it would grow past the limit on file size of "),
              std::string::npos)
        << io.err;
    EXPECT_EQ(ReadBytes(track), big);
    // The error names the file it is about.
    EXPECT_NE(io.err.find(track + ": File too large: "), std::string::npos) << io.err;
}
#else
TEST(BatchProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests start the program through POSIX processes and limits; on "
                    "Windows scripts/ci-windows runs the batch insertion from the zip itself";
}
#endif
