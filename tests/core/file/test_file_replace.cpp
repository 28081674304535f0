// Nothing of the user's lost: outputs that never replace an input or a file
// not offered, two writers at once, signals during a rewrite, another user's
// links and read-only files. Real processes, real signals, a second user.
#if !defined(_WIN32)

#include "core/InsertMagicData.h"
#include "core/base/IoError.h"
#include "core/file/FileReplace.h"
#include "core/ini/IniFile.h"
#include "core/track/TrackCheck.h"
#include "core/track/TrackFile.h"
#include "tests/support/CliProcess.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp")
            found.push_back(e.path().filename().string());
    return found;
}

unsigned ModeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? static_cast<unsigned>(st.st_mode & 07777) : 0u;
}

// The message of the IoError or Error f raises ("" when none).
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

// A folder that the user nobody may enter and read.
class SharedDir : public TempDir {
  public:
    SharedDir() { ::chmod(Path().c_str(), 0755); }
};

const std::string kMagicText = MakeMagicText({5, 6}, {"1,2"});

// ---- What each command refuses to write ---------------------------------

class CliOutputs : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(track, Joined({MakeTrack(0, 4, fileio::Bytes(40, 7))}));
        WriteText(magic, kMagicText);
        ASSERT_EQ(RunCli({"insert", track, magic}, dir).status, 0);
        WriteBytes(other, ReadBytes(track));
        WriteText(dir / "t.md3", "hand-edited");
        fs::create_directories(dir / "x");
        fs::create_directories(dir / "y");
        fs::create_directories(dir / "out");
        fs::copy_file(track, dir / "x/t.dat");
        fs::copy_file(track, dir / "y/t.dat");
        fs::create_hard_link(track, dir / "hard.dat");
        WriteBytes(dir / "keep.bak", ReadBytes(track));
        fs::create_symlink("loop2", dir / "loop1");
        fs::create_symlink("loop1", dir / "loop2");
        WriteSyntheticExe(dir / "GP4.EXE", SyntheticGp4Exe().bytes.size());
        WriteText(dir / "magic4_01.md3", "mine");
    }
    TempDir dir;
    std::string track = dir / "t.dat";
    std::string other = dir / "b.dat";
    std::string magic = dir / "m.md3";
};

TEST_F(CliOutputs, RefusedOutputsLeaveEveryFileAsItWas) {
    struct Case {
        std::vector<std::string> args;
        std::string err; // a part of the message
    };
    const std::vector<Case> cases{
        {{"extract", "t.dat", "b.dat"},
         "torvex4-cli: b.dat: File exists: give --force to replace it"},
        {{"extract", "t.dat", "t.dat", "--force"}, "an input of this command"},
        {{"extract", "t.dat", "hard.dat", "--force"}, "an input of this command"},
        {{"extract", "t.dat", "."}, "torvex4-cli: ./t.md3: File exists: give --force"},
        {{"extract", "x/t.dat", "y/t.dat", "out"}, "both x/t.dat and y/t.dat would be written"},
        {{"compile", "m.md3", "t.dat"}, "torvex4-cli: t.dat: File exists"},
        {{"compile", "m.md3", "m.md3", "--force"}, "an input of this command"},
        {{"create", "GP4.EXE", "1"}, "magic4_01.md3: File exists: give --force"},
        {{"create", "GP4.EXE", "1", "--force", "--dir", "."}, ""}, // replaced below
        {{"insert", "--backup", "keep.bak", "m.md3"}, "would be the track file itself"},
        {{"extract", "t.dat", "loop1/x.md3"}, "Too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, fileio::Bytes>> before;
        for (const auto& e : fs::recursive_directory_iterator(dir.Path()))
            if (fs::is_regular_file(e.symlink_status()) && e.path().filename() != "cli-out.txt" &&
                e.path().filename() != "cli-err.txt" && e.path().filename() != "magic4_01.md3")
                before.emplace_back(e.path().string(), ReadBytes(e.path().string()));
        const CliRun run = RunCli(c.args, dir);
        const std::string what = c.args[0] + " " + c.args[1] + " " + c.args[2];
        if (c.err.empty()) {
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << what;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(ReadBytes(path), bytes) << what << " changed " << path;
        EXPECT_TRUE(fs::is_empty(dir / "out")) << what;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << what;
    }
    EXPECT_NE(ReadText(dir / "magic4_01.md3"), "mine") << "--force replaced it";
}

TEST_F(CliOutputs, ForceReplacesAFileAndALinkButNeverTheLinksTarget) {
    CliRun run = RunCli({"extract", "t.dat", "b.dat", "--force"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadText(other).rfind("[GP4 magic file]", 0), 0u);

    const fileio::Bytes victim = ReadBytes(track);
    fs::create_symlink("t.dat", dir / "link.md3");
    run = RunCli({"extract", "t.dat", "link.md3"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(fs::is_symlink(dir / "link.md3"));
    run = RunCli({"extract", "t.dat", "link.md3", "--force"}, dir);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_FALSE(fs::is_symlink(dir / "link.md3"));
    EXPECT_EQ(ReadBytes(track), victim);
}

TEST_F(CliOutputs, AFifoAndStandardOutputAreWrittenInPlace) {
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = ReadText(fifo); });
    const CliRun run = RunCli({"compile", "m.md3", "pipe"}, dir);
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received.substr(0, 4), "MA03");
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the FIFO, not a file renamed over it";

    // Standard output goes to a file here: /dev/stdout leads to it.
    const CliRun out = RunCli({"compile", "m.md3", "/dev/stdout"}, dir);
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(out.out.substr(0, 4), "MA03");
    EXPECT_TRUE(fs::is_symlink("/dev/stdout"));
}

TEST_F(CliOutputs, TheBackupKeepsTheTracksPermissionBits) {
    ::chmod(track.c_str(), 0600);
    fs::remove(dir / "hard.dat");
    const CliRun run = RunCli({"insert", "--backup", "t.dat", "m.md3"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ModeOf(dir / "t.bak"), 0600u);
}

// ---- Temporaries ------------------------------------------------------------

TEST(TempFiles, PrivateWithinTheNameLimitAndGoneUnlessCommitted) {
    TempDir dir;
    const std::string longName(NAME_MAX, 'a');
    const std::string target = dir / longName;
    std::string temp;
    {
        fileio::TempFile t(target);
        temp = t.Path();
        EXPECT_EQ(ModeOf(temp), 0600u);
        EXPECT_LE(fs::path(temp).filename().string().size(), std::size_t{NAME_MAX});
        t.Write("abc", 3);
    }
    EXPECT_FALSE(fs::exists(temp));
    {
        fileio::TempFile t(target);
        t.Write("abc", 3);
        t.Commit(0640);
    }
    EXPECT_EQ(ReadText(target), "abc");
    EXPECT_EQ(ModeOf(target), 0640u);
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
    // A name of 255 bytes ending in a two-byte character is cut before it.
    const std::string utf8 = std::string(NAME_MAX - 2, 'b') + "\xC3\xA9";
    fileio::TempFile t(dir / utf8);
    const std::string name = fs::path(t.Path()).filename().string();
    EXPECT_EQ(name.find("\xC3"), std::string::npos) << "never half a character";
}

// A real signal while a 64 MiB track is being rewritten: the temporary goes,
// the track is the old file or the new one, the status tells of the signal.
TEST(Signals, ATemporaryInProgressIsRemoved) {
    TempDir dir;
    const std::string track = dir / "big.dat";
    fileio::Bytes big = MakeTrack(0, 0, fileio::Bytes(64u << 20, 3), false);
    WriteBytes(track, big);
    fileio::Bytes repaired = big;
    RepairTrack(repaired);

    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        WriteBytes(track, big);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::execl(TORVEX4_CLI_EXE, TORVEX4_CLI_EXE, "check", "--fix", track.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait for the temporary to appear, then signal.
        bool seen = false;
        for (int i = 0; i < 20000 && !seen; ++i) {
            seen = !Temporaries(dir.Path()).empty();
            if (!seen)
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        ::kill(pid, sig);
        int raw = 0;
        ::waitpid(pid, &raw, 0);
        EXPECT_TRUE(seen) << "the rewrite was caught while its temporary existed";
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << "signal " << sig;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "signal " << sig;
        const fileio::Bytes now = ReadBytes(track);
        EXPECT_TRUE(now == big || now == repaired) << "signal " << sig;
    }
}

// ---- Two writers ------------------------------------------------------------

pid_t StartCli(const std::vector<std::string>& args) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv{const_cast<char*>(TORVEX4_CLI_EXE)};
        for (const auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(TORVEX4_CLI_EXE, argv.data());
        ::_exit(127);
    }
    return pid;
}

int WaitExit(pid_t pid) {
    int raw = 0;
    ::waitpid(pid, &raw, 0);
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(TwoWriters, NeitherChangeIsLost) {
    TempDir dir;
    const std::string track = dir / "t.dat";
    const std::string magic = dir / "m.md3";
    WriteText(magic, kMagicText);
    // 8 MiB, the byte before the checksum 0x00 so that a GP4info block fits.
    const fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(8u << 20, 0));
    for (int round = 0; round < 12; ++round) {
        WriteBytes(track, original);
        const bool withInsertion = round % 2 == 1;
        const pid_t a = withInsertion ? StartCli({"insert", track, magic})
                                      : StartCli({"info", track, "--set", "a=1"});
        const pid_t b = StartCli({"info", track, "--set", "b=2"});
        EXPECT_EQ(WaitExit(a), 0) << "round " << round;
        EXPECT_EQ(WaitExit(b), 0) << "round " << round;
        const CliRun info = RunCli({"info", track}, dir);
        EXPECT_NE(info.out.find("b=2"), std::string::npos) << "round " << round << info.out;
        if (withInsertion)
            EXPECT_EQ(RunCli({"extract", track}, dir).status, 0) << "round " << round;
        else
            EXPECT_NE(info.out.find("a=1"), std::string::npos) << "round " << round << info.out;
        EXPECT_TRUE(ChecksumIsRight(ReadBytes(track)));
        EXPECT_TRUE(Temporaries(dir.Path()).empty());
    }
}

// ---- Another user, read-only files ------------------------------------------

TEST(OtherUsers, AFolderThatCannotBeWrittenIsNamed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become the user nobody";
    SharedDir dir; // root's, 0755: nobody may not create files in it
    const std::string out = dir / "out.md3";
    const int status = RunAsUnprivileged([&] {
        const std::string text = ErrorOf([&] { fileio::WriteOutput(out, std::string("x"), {}); });
        return text == "cannot create a file in " + dir.Path() + ": File access denied" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(fs::exists(out));

    // Nor one that nobody may even look into.
    ::chmod(dir.Path().c_str(), 0700);
    EXPECT_EQ(RunAsUnprivileged([&] {
                  return ErrorOf([&] { fileio::WriteOutput(out, std::string("x"), {}); }) ==
                                 "cannot create a file in " + dir.Path() + ": File access denied"
                             ? 0
                             : 1;
              }),
              0);
}

TEST(OtherUsers, ReadOnlyOutputsAndTheSettingsFileAreNotReplaced) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    const std::string ro = dir / "magic4_02.md3";
    const std::string ini = dir / "torvex4.ini";
    WriteText(ro, "keep");
    WriteText(ini, "[config]\r\nGP4exe=x\r\n");
    ::chmod(ro.c_str(), 0444);
    ::chmod(ini.c_str(), 0444);
    // The owner's own read-only file, even for root; and as a user who may
    // not write it.
    auto attempt = [&] {
        int failures = 0;
        failures += ErrorOf([&] { fileio::WriteOutput(ro, std::string("new"), {}); }) !=
                    "File access denied";
        IniFile settings(ini);
        settings.WriteString("config", "GP4exe", "y");
        failures += ErrorOf([&] { settings.Save(); }) != "Unable to write to " + ini;
        return failures;
    };
    EXPECT_EQ(attempt(), 0);
    if (::geteuid() == 0) {
        ::chmod(ro.c_str(), 0644);
        ::chmod(ini.c_str(), 0644);
        EXPECT_EQ(RunAsUnprivileged(attempt), 0) << "root's 0644 files, written by nobody";
    }
    EXPECT_EQ(ReadText(ro), "keep");
    EXPECT_EQ(ReadText(ini), "[config]\r\nGP4exe=x\r\n");
}

// Another user plants links where the program will write, in a sticky shared
// folder: the links are replaced (or refused), their targets never written.
TEST(OtherUsers, LinksPlantedInASharedFolderAreNeverFollowed) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to become the user nobody";
    TempDir victimDir;
    const std::string victim = victimDir / "victim";
    WriteText(victim, "precious");
    TempDir shared;
    ::chmod(shared.Path().c_str(), 01777);
    const std::string track = shared / "t.dat";
    const std::string magic = shared / "m.md3";
    WriteBytes(track, MakeTrack(0, 4, fileio::Bytes(40, 7)));
    WriteText(magic, kMagicText);

    ASSERT_EQ(RunAsUnprivileged([&] {
                  return ::symlink(victim.c_str(), (shared / "t.bak").c_str()) |
                         ::symlink(victim.c_str(), (shared / "out.md3").c_str()) |
                         ::symlink(victim.c_str(), (shared / "magic4_03.md3").c_str());
              }),
              0);

    RecordingUi ui;
    ui.backup = true;
    ASSERT_TRUE(InsertMagicData(magic, track))
        << (ui.messages.empty() ? "" : ui.messages[0].second);
    EXPECT_FALSE(fs::is_symlink(shared / "t.bak"));
    EXPECT_EQ(ReadBytes(shared / "t.bak"), MakeTrack(0, 4, fileio::Bytes(40, 7)));

    EXPECT_EQ(IoCodeOf([&] {
                  fileio::WriteOutput(shared / "out.md3", std::string("x"), {false, {}, {}});
              }),
              IoError::kFileExists);
    fileio::WriteOutput(shared / "out.md3", std::string("x"), {true, {}, {}});
    EXPECT_FALSE(fs::is_symlink(shared / "out.md3"));
    fileio::WriteOutput(shared / "magic4_03.md3", std::string("y"), {});
    EXPECT_EQ(ReadText(shared / "magic4_03.md3"), "y");
    EXPECT_EQ(ReadText(victim), "precious");
}

} // namespace

#else

#include <gtest/gtest.h>

TEST(FileSafety, RunsOnPosixOnly) {
    GTEST_SKIP() << "these tests use POSIX processes, signals and a second user; the Windows "
                    "file layer has its own tests in test_file_io_win32.cpp";
}

#endif
