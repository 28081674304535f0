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
#include "tests/oracle/TrackCheckOracle.h"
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
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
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

// The exit status of the child pid, -1 when it did not exit.
int WaitExit(pid_t pid) {
    int raw = 0;
    if (::waitpid(pid, &raw, 0) != pid)
        return -1;
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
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

// Outputs are compared as the file system knows them, not by their names:
// two names of one file there already, or a name that leads to the file just
// written for another track (as on a volume that ignores letter case, where
// A/Monza.dat and B/monza.dat give one file), are never both written.
TEST_F(CliOutputs, TwoOutputsThatAreOneFileAreNeverBothWritten) {
    fs::create_directories(dir / "A");
    fs::create_directories(dir / "B");
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    fs::copy_file(track, dir / "A/Monza.dat");
    fs::copy_file(track, dir / "B/monza.dat");
    WriteText(dir / "m2.md3", MakeMagicText({7, 8}, {"3,4"}));
    ASSERT_EQ(RunCli({"insert", "B/monza.dat", "m2.md3"}, dir).status, 0);
    const std::string fromA = RunCli({"extract", "A/Monza.dat"}, dir).out;
    ASSERT_NE(fromA, RunCli({"extract", "B/monza.dat"}, dir).out);

    // Both names there already, one file: refused before anything is written.
    WriteText(dir / "one/Monza.md3", "mine");
    fs::create_hard_link(dir / "one/Monza.md3", dir / "one/monza.md3");
    CliRun run = RunCli({"extract", "A/Monza.dat", "B/monza.dat", "one", "--force"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("both A/Monza.dat and B/monza.dat would be written here: nothing was "
                           "written"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadText(dir / "one/Monza.md3"), "mine");
    EXPECT_EQ(fs::hard_link_count(dir / "one/Monza.md3"), 2u);

    // The second name leads to the file written for the first only once it
    // exists: the first is written, the second refused, not written over it.
    fs::create_symlink("Monza.md3", dir / "two/monza.md3");
    run = RunCli({"extract", "A/Monza.dat", "B/monza.dat", "two", "--force"}, dir);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("both A/Monza.dat and B/monza.dat would be written here: this name "
                           "leads to the file just written for the first"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadText(dir / "two/Monza.md3"), fromA);
    EXPECT_TRUE(fs::is_symlink(dir / "two/monza.md3"));
    EXPECT_TRUE(Temporaries(dir / "two").empty());
}

// The backup gets the track's permission bits and nothing more: no
// set-user-id, set-group-id or sticky bit, which root's chmod would keep.
TEST_F(CliOutputs, TheBackupKeepsOnlyTheTracksPermissionBits) {
    fs::remove(dir / "hard.dat");
    const std::vector<std::pair<unsigned, unsigned>> cases{
        {0600u, 0600u},  {0640u, 0640u},  {04755u, 0755u}, {02750u, 0750u},
        {06711u, 0711u}, {01644u, 0644u}, {0444u, 0644u}};
    for (const auto& [trackMode, backupMode] : cases) {
        fs::remove(dir / "t.bak");
        ASSERT_EQ(::chmod(track.c_str(), trackMode), 0);
        ASSERT_EQ(ModeOf(track), trackMode) << "the system kept the bits asked for";
        const CliRun run = RunCli({"insert", "--backup", "t.dat", "m.md3"}, dir);
        ASSERT_EQ(run.status, 0) << std::oct << trackMode << ": " << run.err;
        EXPECT_EQ(ModeOf(dir / "t.bak"), backupMode) << std::oct << trackMode;
    }
}

// The backup is writable by its owner even when the track is read-only, so
// that the next backup of the read-only track replaces it.
TEST_F(CliOutputs, ASecondBackupOfAReadOnlyTrackReplacesTheFirst) {
    fs::remove(dir / "hard.dat");
    WriteText(dir / "m2.md3", MakeMagicText({7, 8}, {"3,4", "5,6"}));
    const fileio::Bytes first = ReadBytes(track);
    ASSERT_EQ(::chmod(track.c_str(), 0444), 0);
    CliRun run = RunCli({"insert", "--backup", "t.dat", "m2.md3"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "t.bak"), first);
    const fileio::Bytes second = ReadBytes(track);
    ASSERT_EQ(::chmod(track.c_str(), 0444), 0);
    run = RunCli({"insert", "--backup", "t.dat", "m.md3"}, dir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(dir / "t.bak"), second) << "the second backup replaced the first";
    EXPECT_NE(second, first);
    EXPECT_EQ(ModeOf(dir / "t.bak"), 0644u);
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
}

// ---- Links into /proc and /dev/fd -------------------------------------------

// Every spelling that leads through /proc or /dev/fd to a file without naming
// an open descriptor: an output like any other, refused without --force and
// then replaced as a link, the file it leads to never written.
TEST_F(CliOutputs, ALinkIntoProcThatNamesNoDescriptorIsAnOutputLikeAnyOther) {
    TempDir elsewhere;
    const std::string victim = elsewhere / "victim";
    const std::string near = dir / "v/victim";
    fs::create_directories(dir / "v");
    for (const std::string& v : {victim, near}) {
        WriteText(v, "precious");
        ASSERT_EQ(::chmod(v.c_str(), 0444), 0);
    }
    const std::string pid = std::to_string(::getpid());
    fs::create_symlink("/proc/self/root" + victim, dir / "hop.lnk");
    const std::vector<std::string> links{
        "/proc/self/root" + victim,
        "/proc/self/cwd/v/victim",
        "/proc/thread-self/root" + victim,
        "/proc/thread-self/cwd/v/victim",
        "/proc/self/fd/../root" + victim,
        "/proc/self/fd/../cwd/v/victim",
        "/proc/" + pid + "/fd/../root" + victim,
        "/proc/" + pid + "/root" + victim,
        "/proc/" + pid + "/task/" + pid + "/root" + victim,
        "/dev/fd/../root" + victim,
        "/dev/fd/../cwd/v/victim",
        "/proc/self/root/proc/self/root" + victim,
        "/proc/self/root/dev/fd/../cwd/v/victim",
        "hop.lnk",                                                           // a link to a link
        "../../../../../../../../../../../../../../proc/self/root" + victim, // relative
        "../../../../../../../../../../../../../../dev/fd/../cwd/v/victim",
        "v/victim",
        "./v/../v/victim",
    };
    for (const std::string& text : links) {
        fs::remove(dir / "out.md3");
        fs::create_symlink(text, dir / "out.md3");
        CliRun run = RunCli({"extract", "t.dat", "out.md3"}, dir);
        EXPECT_EQ(run.status, 1) << text;
        EXPECT_NE(run.err.find("out.md3: File exists: give --force"), std::string::npos)
            << text << ": " << run.err;
        EXPECT_EQ(fs::read_symlink(dir / "out.md3").string(), text);
        run = RunCli({"extract", "t.dat", "out.md3", "--force"}, dir);
        EXPECT_EQ(run.status, 0) << text << ": " << run.err;
        EXPECT_FALSE(fs::is_symlink(dir / "out.md3")) << text;
        EXPECT_EQ(ReadText(dir / "out.md3").rfind("[GP4 magic file]", 0), 0u) << text;
        for (const std::string& v : {victim, near})
            EXPECT_EQ(ReadText(v), "precious") << text << " wrote " << v;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << text;
    }
}

// A link that does name an open descriptor, however it is reached, is the
// stream it names: written in place without --force, the link kept.
TEST_F(CliOutputs, ALinkThatNamesAnOpenDescriptorIsTheStream) {
    fs::create_symlink("/dev/stdout", dir / "hop.lnk");
    const std::vector<std::string> links{
        "/dev/stdout",     "/dev/fd/1",
        "/proc/self/fd/1", "/proc/thread-self/fd/1",
        "hop.lnk",         "../../../../../../../../../../../../../../dev/stdout"};
    for (const std::string& text : links) {
        fs::remove(dir / "out.md3");
        fs::create_symlink(text, dir / "out.md3");
        const CliRun run = RunCli({"extract", "t.dat", "out.md3"}, dir);
        EXPECT_EQ(run.status, 0) << text << ": " << run.err;
        EXPECT_EQ(run.out.rfind("[GP4 magic file]", 0), 0u) << text;
        EXPECT_EQ(fs::read_symlink(dir / "out.md3").string(), text);
    }
    for (const char* path : {"/proc/self/fd/1", "/dev/fd/1"}) {
        const CliRun run = RunCli({"extract", "t.dat", path}, dir);
        EXPECT_EQ(run.status, 0) << path << ": " << run.err;
        EXPECT_EQ(run.out.rfind("[GP4 magic file]", 0), 0u) << path;
    }
}

// A stream of the process is written through its own descriptor: output
// redirected with ">>" is appended to, not cut, and a descriptor open only
// for reading is not written even by root.
TEST(Streams, AreWrittenThroughTheProcesssOwnDescriptor) {
    TempDir dir;
    const std::string log = dir / "log";
    const std::string victim = dir / "victim";
    WriteText(log, "kept\n");
    WriteText(victim, "precious");
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int appended = ::open(log.c_str(), O_WRONLY | O_APPEND);
        if (appended < 0 || ::dup2(appended, 1) < 0)
            ::_exit(10);
        if (IoCodeOf([] {
                fileio::WriteOutput("/dev/stdout", std::string("new\n"), {false, {}, {}});
            }) != 0)
            ::_exit(11);
        const int readOnly = ::open(victim.c_str(), O_RDONLY);
        if (readOnly < 0 || ::dup2(readOnly, 1) < 0)
            ::_exit(12);
        if (IoCodeOf([] {
                fileio::WriteOutput("/dev/fd/1", std::string("x"), {true, {}, {}});
            }) != IoError::kAccessDenied)
            ::_exit(13);
        ::_exit(0);
    }
    EXPECT_EQ(WaitExit(pid), 0);
    EXPECT_EQ(ReadText(log), "kept\nnew\n");
    EXPECT_EQ(ReadText(victim), "precious");
}

// ---- Temporaries ------------------------------------------------------------

// A replaced output keeps the old file's permission bits, never its
// set-user-id, set-group-id or sticky bit: the new contents are not the
// program the old file may have been.
TEST(Outputs, AReplacedOutputKeepsOnlyThePermissionBits) {
    TempDir dir;
    const std::string out = dir / "out.md3";
    for (const auto& [old, kept] : std::vector<std::pair<unsigned, unsigned>>{
             {0640u, 0640u}, {04755u, 0755u}, {02775u, 0775u}, {07777u, 0777u}}) {
        WriteText(out, "old");
        ASSERT_EQ(::chmod(out.c_str(), old), 0);
        ASSERT_EQ(ModeOf(out), old);
        fileio::WriteOutput(out, std::string("new"), {true, {}, {}});
        EXPECT_EQ(ReadText(out), "new");
        EXPECT_EQ(ModeOf(out), kept) << std::oct << old;
    }
}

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

// Starts check --fix on track, in folder, and waits for the event of its
// temporary's creation; then takes a shared lock on the temporary, which holds
// the rewrite back at the lock it takes on the new file before its rename.
// The child and the temporary held, -1 when the rewrite ended before it could
// be held.
std::pair<pid_t, int> StartRewriteHeldAtItsTemporary(const std::string& track,
                                                     const std::string& folder) {
    const int watch = ::inotify_init1(IN_CLOEXEC);
    int ended[2]; // its other end stays open in the child until the child ends
    if (watch < 0 || ::inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0 ||
        ::pipe2(ended, O_CLOEXEC) != 0)
        return {-1, -1};
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::fcntl(ended[1], F_SETFD, 0);
        ::execl(TORVEX4_CLI_EXE, TORVEX4_CLI_EXE, "check", "--fix", track.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ended[1]);
    int held = -1;
    bool childEnded = pid < 0;
    while (held < 0 && !childEnded) {
        pollfd events[2] = {{watch, POLLIN, 0}, {ended[0], POLLIN, 0}};
        if (::poll(events, 2, -1) < 0) {
            childEnded = errno != EINTR;
            continue;
        }
        if ((events[0].revents & POLLIN) == 0) {
            childEnded = events[1].revents != 0;
            continue;
        }
        alignas(inotify_event) char buf[4096];
        const ssize_t n = ::read(watch, buf, sizeof buf);
        for (ssize_t at = 0; at < n && held < 0;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            const std::string name = e->len > 0 ? e->name : "";
            if (fs::path(name).extension() == ".tmp") {
                held = ::open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
                if (held >= 0 && ::flock(held, LOCK_SH | LOCK_NB) != 0) {
                    ::close(held);
                    held = -1;
                }
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    }
    ::close(ended[0]);
    ::close(watch);
    return {pid, held};
}

// A real signal while a 64 MiB track is being rewritten: the temporary goes,
// the track is the old file or the new one, the status tells of the signal.
// The signal is sent once the temporary exists and while the rewrite cannot
// end, whatever the machine's load; a rewrite that ended before its
// temporary could be held is started again.
TEST(Signals, ATemporaryInProgressIsRemoved) {
    TempDir dir;
    const std::string track = dir / "big.dat";
    fileio::Bytes big = MakeTrack(0, 0, fileio::Bytes(64u << 20, 3), false);
    fileio::Bytes repaired = big;
    RepairTrack(repaired);

    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        int held = -1, raw = 0;
        for (int attempt = 0; attempt < 10 && held < 0; ++attempt) {
            WriteBytes(track, big);
            const auto [pid, temporary] = StartRewriteHeldAtItsTemporary(track, dir.Path());
            ASSERT_GT(pid, 0);
            held = temporary;
            if (held >= 0)
                ::kill(pid, sig);
            ::waitpid(pid, &raw, 0);
        }
        ASSERT_GE(held, 0) << "the rewrite was caught while its temporary existed";
        ::close(held);
        EXPECT_TRUE(WIFSIGNALED(raw) && WTERMSIG(raw) == sig) << "signal " << sig;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "signal " << sig;
        const fileio::Bytes now = ReadBytes(track);
        EXPECT_TRUE(now == big || now == repaired) << "signal " << sig;
    }
}

// ---- A limit on file size ------------------------------------------------------

// Under a limit on file size (ulimit -f) below what each command writes, the
// write fails as any other does instead of the signal ending the process: the
// file and the limit named, exit 1, no temporary, every file as it was.
TEST(FileSizeLimit, AWriteThatWouldPassItFailsAndLeavesEverythingAsItWas) {
    TempDir dir;
    constexpr std::uint64_t kLimit = 4096;
    std::vector<std::string> bumps;
    for (int i = 0; i < 2000; ++i)
        bumps.push_back(std::to_string(i) + "," + std::to_string(i + 1));
    WriteText(dir / "m.md3", MakeMagicText({5, 6}, bumps));
    // 200,000 bytes, the byte before the checksum 0x00 so that a GP4info
    // block fits.
    const fileio::Bytes track = MakeTrack(0, 4, fileio::Bytes(200000, 0));
    WriteBytes(dir / "t.dat", track);
    WriteBytes(dir / "bad.dat", MakeTrack(0, 4, fileio::Bytes(200000, 0), false));
    WriteBytes(dir / "r.dat", track);
    ASSERT_EQ(RunCli({"insert", "r.dat", "m.md3"}, dir).status, 0);
    fs::remove(dir / "cli-out.txt");
    fs::remove(dir / "cli-err.txt");

    struct Case {
        std::vector<std::string> args;
        std::string named; // the file the message names
    };
    const std::vector<Case> cases{
        {{"insert", "t.dat", "m.md3"}, "t.dat"},
        {{"insert", "--backup", "t.dat", "m.md3"}, "t.bak"},
        {{"info", "t.dat", "--set", "a=1"}, "t.dat"},
        {{"check", "--fix", "bad.dat"}, "bad.dat"},
        {{"extract", "r.dat", "out.md3"}, "out.md3"},
        {{"compile", "m.md3", "out.bin"}, "out.bin"},
    };
    const std::string limit = "File too large: it would grow past the limit on file size of " +
                              std::to_string(kLimit) + " bytes";
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, fileio::Bytes>> before;
        for (const auto& e : fs::directory_iterator(dir.Path()))
            if (e.is_regular_file() && e.path().filename().string().rfind("cli-", 0) != 0)
                before.emplace_back(e.path().string(), ReadBytes(e.path().string()));
        const CliRun run = RunUnderLimit(TORVEX4_CLI_EXE, c.args, dir, RLIMIT_FSIZE, kLimit);
        const std::string what = c.args[0] + " " + c.args[1];
        EXPECT_EQ(run.status, 1) << what << " (153: ended by SIGXFSZ)";
        EXPECT_NE(run.err.find(c.named), std::string::npos) << what << ": " << run.err;
        EXPECT_NE(run.err.find(limit), std::string::npos) << what << ": " << run.err;
        for (const auto& [path, bytes] : before)
            EXPECT_EQ(ReadBytes(path), bytes) << what << " changed " << path;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << what;
        for (const char* made : {"t.bak", "out.md3", "out.bin"})
            EXPECT_FALSE(fs::exists(dir / made)) << what;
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
