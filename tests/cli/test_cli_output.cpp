// Standard output that fails under torvex4-cli: every command that prints,
// run as the real program with its standard output on a full disk
// (/dev/full) or on a pipe whose reader has gone. A full disk is an error
// with a message; a closed pipe ends quietly with status 141, as cat ended by
// SIGPIPE shows in a shell; and either way the command's work is done.
#if !defined(_WIN32)

#include "core/GP4Info.h"
#include "core/Gp4Exe.h"
#include "core/base/Messages.h"
#include "core/base/NameValueList.h"
#include "core/magic/MagicCompiler.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/InsertionPlan.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <signal.h>
#include <unistd.h>

namespace {

enum class Output { DevFull, ClosedPipe };

struct OutputRun {
    int status = -1; // the exit status; -1 when ended by a signal
    int signal = 0;
    std::string err;
};

// Runs torvex4-cli with args in dir, its standard output as out says. A run
// that does not end within a minute is killed by SIGALRM.
OutputRun RunWithOutput(const std::vector<std::string>& args, const TempDir& dir, Output out) {
    const std::string err = dir / "output-err.txt";
    const pid_t pid = ::fork();
    if (pid == 0) {
        int o = -1;
        if (out == Output::DevFull) {
            o = ::open("/dev/full", O_WRONLY);
        } else {
            int p[2];
            if (::pipe(p) == 0) {
                ::close(p[0]); // the reader has gone before anything is written
                o = p[1];
            }
        }
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::dup2(in, 0) < 0 ||
            ::chdir(dir.Path().c_str()) != 0)
            ::_exit(120);
        // The signal the shell would have left as it is: the program decides.
        ::signal(SIGPIPE, SIG_DFL);
        ::alarm(60);
        const std::string config = "XDG_CONFIG_HOME=" + CliConfigHome(dir);
        std::vector<char*> argv{const_cast<char*>(TORVEX4_CLI_EXE)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        char* env[] = {const_cast<char*>(config.c_str()), nullptr};
        ::execve(TORVEX4_CLI_EXE, argv.data(), env);
        ::_exit(122);
    }
    OutputRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid) {
        if (WIFEXITED(status))
            run.status = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
    }
    run.err = ReadText(err);
    return run;
}

class CliOutput : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteSyntheticExe(exe, kGp4ExeSize);
        WriteText(magic, MakeMagicText({1, 2}, {"3,4", "5,6"}));
        WriteText(other, MakeMagicText({1, 7}, {"3,4"}));
        std::filesystem::create_directory(folder);
        std::filesystem::create_directory(created);
        const std::string text = ReadText(magic);
        const fileio::Bytes record = *CompileMagicRecord(fileio::Bytes(text.begin(), text.end()));
        NameValueList entries;
        entries.Add("name=Monza");
        entries.Add("laps=53");
        const fileio::Bytes withRecord =
            PlanInsertion(MakeTrack(0, 4, fileio::Bytes(40, 7)), record)->file;
        WriteBytes(track, PlanGP4InfoWrite(withRecord, 0, entries)->file);
        WriteBytes(second, ReadBytes(track));
    }
    TempDir dir;
    std::string exe = dir / "GP4.EXE";
    std::string magic = dir / "m.md3";
    std::string other = dir / "other.md3";
    std::string track = dir / "t.dat";
    std::string second = dir / "second.dat";
    std::string folder = dir / "out";
    std::string created = dir / "created";
};

TEST_F(CliOutput, AFullDiskIsAnErrorAndAClosedPipeEndsQuietlyForEveryCommandThatPrints) {
    struct Case {
        std::vector<std::string> args;
        int trouble; // the status of an error
    };
    const std::vector<Case> cases{
        {{"table", exe}, 1},
        {{"table", "--json", exe}, 1},
        {{"create", exe, "all", "--dir", created, "--force"}, 1},
        {{"check", track, second}, 1},
        {{"check", "--json", track}, 1},
        {{"extract", track}, 1},
        {{"extract", "--json", track}, 1},
        {{"extract", "--force", track, second, folder}, 1},
        {{"info", track}, 1},
        {{"info", "--json", track}, 1},
        {{"diff", track, other}, 2},
        {{"diff", "--json", track, other}, 2},
        {{"--help"}, 1},
        {{"--version"}, 1},
        {{"table", "--help"}, 1},
    };
    for (const Case& c : cases) {
        for (Output out : {Output::DevFull, Output::ClosedPipe}) {
            SCOPED_TRACE(testsupport::NameFragment(c.args) +
                         (out == Output::DevFull ? " >/dev/full" : " | closed pipe"));
            std::filesystem::remove_all(created);
            std::filesystem::create_directory(created);
            const OutputRun run = RunWithOutput(c.args, dir, out);
            EXPECT_EQ(run.signal, 0);
            if (out == Output::DevFull) {
                EXPECT_EQ(run.status, c.trouble);
                EXPECT_EQ(run.err, std::string("torvex4-cli: ") + msg::kCliStandardOutput + ": " +
                                       msg::kIoDiskFull + "\n");
            } else {
                EXPECT_EQ(run.status, 141);
                EXPECT_EQ(run.err, "");
            }
            // The work was done all the same.
            if (c.args[0] == "create") {
                for (int k = 1; k <= kTrackCount; ++k)
                    EXPECT_TRUE(fileio::FileExists(created + "/magic4_" + (k < 10 ? "0" : "") +
                                                   std::to_string(k) + ".md3"))
                        << k;
            }
            if (c.args[0] == "extract" && c.args.size() == 5) {
                EXPECT_TRUE(fileio::FileExists(folder + "/t.md3"));
                EXPECT_TRUE(fileio::FileExists(folder + "/second.md3"));
            }
        }
    }
}

// check --fix repairs every file although nobody reads what it says of them.
TEST_F(CliOutput, ARepairIsDoneWhenItsReportCannotBeRead) {
    for (Output out : {Output::DevFull, Output::ClosedPipe}) {
        fileio::Bytes broken = ReadBytes(track);
        broken[8] ^= 1;
        WriteBytes(track, broken);
        WriteBytes(second, broken);
        const OutputRun run = RunWithOutput({"check", "--fix", track, second}, dir, out);
        EXPECT_EQ(run.status, out == Output::DevFull ? 1 : 141) << run.err;
        EXPECT_TRUE(CheckTrackFile(track).value().AllRight());
        EXPECT_TRUE(CheckTrackFile(second).value().AllRight());
    }
}

// Commands that print nothing are not troubled by an output nobody reads.
TEST_F(CliOutput, CommandsThatPrintNothingSucceed) {
    for (Output out : {Output::DevFull, Output::ClosedPipe}) {
        const fileio::Bytes before = ReadBytes(track);
        const std::string set = out == Output::DevFull ? "x=1" : "x=2";
        EXPECT_EQ(RunWithOutput({"info", track, "--set", set}, dir, out).status, 0);
        EXPECT_NE(ReadBytes(track), before);
        EXPECT_EQ(RunWithOutput({"compile", "--force", magic, dir / "r.rec"}, dir, out).status, 0);
        EXPECT_EQ(RunWithOutput({"insert", track, other}, dir, out).status, 0);
    }
}

} // namespace

#else

#include <gtest/gtest.h>

TEST(CliOutputProcess, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests give torvex4-cli a full disk and a closed pipe as its standard "
                    "output through POSIX processes";
}

#endif
