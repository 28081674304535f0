// The Windows file layer against other processes: a track that another
// program holds open with each kind of sharing, two writers at once, Ctrl+C in
// the middle of a rewrite. The commands run as real processes, the holder and
// the Ctrl+C come from torvex_test_helper.
#ifdef _WIN32
#include "core/base/Format.h"
#include "core/base/Messages.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WinCommandLine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

namespace {

namespace fs = std::filesystem;

HANDLE Inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                         disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Starts argv[0] with argv, standard input empty, standard output and error
// into out and err. The process handle, or nothing.
HANDLE Start(const std::vector<std::string>& argv, const std::string& out, const std::string& err) {
    std::wstring command;
    for (const std::string& a : argv)
        command += (command.empty() ? L"" : L" ") + Quoted(Wide(a));
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = Inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    si.hStdOutput = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
    si.hStdError = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
    PROCESS_INFORMATION pi{};
    const BOOL started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0,
                                          nullptr, nullptr, &si, &pi);
    for (HANDLE h : {si.hStdInput, si.hStdOutput, si.hStdError})
        ::CloseHandle(h);
    if (!started)
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

int Wait(HANDLE process) {
    if (process == nullptr)
        return -1;
    ::WaitForSingleObject(process, INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    return static_cast<int>(code);
}

struct ProcessRun {
    int status = -1;
    std::string err;
    std::string boxes; // the texts of the message boxes it showed
};

struct BoxSearch {
    DWORD process;
    std::string* texts;
};

// Reads and closes the message boxes of a process, as a user pressing OK.
BOOL CALLBACK CloseBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    wchar_t kind[16] = {};
    ::GetClassNameW(window, kind, 16);
    if (owner != search->process || std::wcscmp(kind, L"#32770") != 0 || !::IsWindowVisible(window))
        return TRUE;
    wchar_t text[4096] = {};
    ::GetDlgItemTextW(window, 0xFFFF, text, 4096); // a message box's text
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), n, nullptr, nullptr);
    *search->texts += utf8 + "\n";
    ::PostMessageW(window, WM_COMMAND, IDOK, 0);
    return TRUE;
}

// Runs a program to its end; its output is kept in a folder of its own, so
// that the track's folder holds nothing but what the command left. Its
// message boxes (the batch program's) are read and closed.
ProcessRun RunToEnd(const std::vector<std::string>& argv, const TempDir& logs) {
    ProcessRun run;
    HANDLE process = Start(argv, logs / "out.txt", logs / "err.txt");
    if (process != nullptr) {
        BoxSearch search{::GetProcessId(process), &run.boxes};
        while (::WaitForSingleObject(process, 20) == WAIT_TIMEOUT)
            ::EnumWindows(CloseBox, reinterpret_cast<LPARAM>(&search));
    }
    run.status = Wait(process);
    run.err = ReadText(logs / "err.txt");
    return run;
}

std::vector<std::string> Temporaries(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".tmp")
            found.push_back(e.path().filename().string());
    return found;
}

// Another program holding file with the sharing given, for ms milliseconds
// from the moment it holds it.
class Holder {
  public:
    Holder(const std::string& sharing, int ms, const std::string& file) {
        const std::string ready = logs_ / "ready";
        process_ = Start({TORVEX_TEST_HELPER_EXE, "hold", sharing, std::to_string(ms), file, ready},
                         logs_ / "out.txt", logs_ / "err.txt");
        while (process_ != nullptr && !fs::exists(ready) &&
               ::WaitForSingleObject(process_, 1) == WAIT_TIMEOUT) {
        }
        holding_ = fs::exists(ready);
    }
    ~Holder() {
        if (process_ != nullptr) {
            ::TerminateProcess(process_, 0);
            Wait(process_);
        }
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    bool Holding() const { return holding_; }

  private:
    TempDir logs_;
    HANDLE process_ = nullptr;
    bool holding_ = false;
};

// Whether this system replaces a file that others hold open with delete
// sharing (a rename with POSIX semantics); Wine 8 does not.
bool ReplacesHeldFiles() {
    TempDir dir;
    WriteBytes(dir / "target", {1});
    HANDLE held = ::CreateFileW(Wide(dir / "target").c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE h = ::CreateFileW(Wide(dir / "source").c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                             CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const std::wstring target = Wide(dir / "target");
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t));
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    const DWORD flags = 0x1 | 0x2; // replace if exists, POSIX semantics
    std::memcpy(info, &flags, sizeof flags);
    info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, target.data(), info->FileNameLength);
    const bool renamed = ::SetFileInformationByHandle(h, static_cast<FILE_INFO_BY_HANDLE_CLASS>(22),
                                                      info, static_cast<DWORD>(buffer.size()));
    ::CloseHandle(h);
    ::CloseHandle(held);
    return renamed;
}

const std::string kMagicText = MakeMagicText({5, 6}, {"1,2"});

// The writing commands, each with the track it starts from.
struct WritingCommand {
    const char* name;
    std::vector<std::string> args; // "T" stands for the track, "M" for the magic text
    bool faultyChecksum = false;
};

const std::vector<WritingCommand>& WritingCommands() {
    static const std::vector<WritingCommand> commands = {
        {"insert", {TORVEX4_CLI_EXE, "insert", "T", "M"}},
        {"insert --backup", {TORVEX4_CLI_EXE, "insert", "--backup", "T", "M"}},
        {"info --set", {TORVEX4_CLI_EXE, "info", "T", "--set", "name=Monza"}},
        {"check --fix", {TORVEX4_CLI_EXE, "check", "--fix", "T"}, true},
        {"batch", {TORVEX4_EXE, "T", "M"}},
    };
    return commands;
}

// A folder with the track t.dat and the magic text m.md3 for command.
struct Scene {
    explicit Scene(const WritingCommand& command) {
        track = dir / "t.dat";
        WriteText(logs / "m.md3", kMagicText);
        original = MakeTrack(0, 4, fileio::Bytes(4096, 0), !command.faultyChecksum);
        WriteBytes(track, original);
        for (std::string a : command.args)
            argv.push_back(a == "T" ? track : a == "M" ? logs / "m.md3" : a);
    }
    TempDir dir;
    TempDir logs;
    std::string track;
    fileio::Bytes original;
    std::vector<std::string> argv;
};

// What command makes of the track when nothing holds it.
fileio::Bytes Written(const WritingCommand& command) {
    Scene scene(command);
    const ProcessRun run = RunToEnd(scene.argv, scene.logs);
    EXPECT_EQ(run.status, 0) << command.name << ": " << run.err;
    const fileio::Bytes written = ReadBytes(scene.track);
    EXPECT_FALSE(written == scene.original) << command.name << " changes the track";
    return written;
}

} // namespace

// Every writing command against a track held with each kind of sharing: the
// track is never damaged and no temporary is left. A hold that stays is
// refused as "in use", naming the track, with exit status 1 and the track as
// it was; where the holder allows deletion and the system can replace an open
// file, the track is written.
TEST(HeldByAnotherProgram, EveryWritingCommandWithEverySharing) {
    const bool replacesHeld = ReplacesHeldFiles();
    std::printf("this system %s a file held with delete sharing\n",
                replacesHeld ? "replaces" : "does not replace");
    for (const WritingCommand& command : WritingCommands()) {
        const fileio::Bytes expected = Written(command);
        for (const char* sharing : {"none", "r", "rw", "rwd"}) {
            const std::string what = std::string(command.name) + ", sharing " + sharing;
            Scene scene(command);
            ProcessRun run;
            {
                Holder holder(sharing, 30000, scene.track);
                ASSERT_TRUE(holder.Holding()) << what;
                run = RunToEnd(scene.argv, scene.logs);
            }
            const bool mayWrite = replacesHeld && std::string(sharing) == "rwd";
            if (mayWrite) {
                EXPECT_EQ(run.status, 0) << what << ": " << run.err;
                EXPECT_TRUE(ReadBytes(scene.track) == expected) << what;
            } else {
                EXPECT_EQ(run.status, 1) << what;
                // The command line tool says it on standard error, the batch
                // program in a message box.
                EXPECT_NE((run.err + run.boxes).find(Format(msg::kFileInUse, scene.track.c_str())),
                          std::string::npos)
                    << what << ": " << run.err << run.boxes;
                EXPECT_TRUE(ReadBytes(scene.track) == scene.original)
                    << what << ": the track as it was";
            }
            EXPECT_TRUE(Temporaries(scene.dir.Path()).empty()) << what;
        }
    }
}

// A hold that ends soon (an antivirus scan, the indexer) is waited out, both
// one that keeps the track from being opened and one that keeps it from being
// replaced.
TEST(HeldByAnotherProgram, AShortHoldIsWaitedOut) {
    for (const WritingCommand& command : WritingCommands()) {
        const fileio::Bytes expected = Written(command);
        for (const char* sharing : {"none", "r"}) {
            const std::string what = std::string(command.name) + ", sharing " + sharing;
            Scene scene(command);
            ProcessRun run;
            {
                Holder holder(sharing, 400, scene.track);
                ASSERT_TRUE(holder.Holding()) << what;
                run = RunToEnd(scene.argv, scene.logs);
            }
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            EXPECT_TRUE(ReadBytes(scene.track) == expected) << what;
            EXPECT_TRUE(Temporaries(scene.dir.Path()).empty()) << what;
        }
    }
}

// Two commands that change one track, started together: each waits for the
// other, and neither change is lost.
TEST(TwoWriterProcesses, BothChangesAreKept) {
    TempDir dir;
    TempDir logs;
    const std::string track = dir / "t.dat";
    const fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(1u << 20, 0));
    for (int round = 0; round < 20; ++round) {
        WriteBytes(track, original);
        HANDLE a = Start({TORVEX4_CLI_EXE, "info", track, "--set", "a=1"}, logs / "a-out.txt",
                         logs / "a-err.txt");
        HANDLE b = Start({TORVEX4_CLI_EXE, "info", track, "--set", "b=2"}, logs / "b-out.txt",
                         logs / "b-err.txt");
        EXPECT_EQ(Wait(a), 0) << "round " << round << ": " << ReadText(logs / "a-err.txt");
        EXPECT_EQ(Wait(b), 0) << "round " << round << ": " << ReadText(logs / "b-err.txt");
        const ProcessRun info = RunToEnd({TORVEX4_CLI_EXE, "info", track}, logs);
        const std::string shown = ReadText(logs / "out.txt");
        EXPECT_NE(shown.find("a=1"), std::string::npos) << "round " << round << ": " << shown;
        EXPECT_NE(shown.find("b=2"), std::string::npos) << "round " << round << ": " << shown;
        EXPECT_TRUE(ChecksumIsRight(ReadBytes(track))) << "round " << round;
        EXPECT_TRUE(Temporaries(dir.Path()).empty()) << "round " << round;
    }
}

// Ctrl+C pressed in the console while a large track is being rewritten: the
// temporary goes, the track stays as it was, the exit status says so.
TEST(ConsoleInterruption, CtrlCDuringALargeInsertion) {
    TempDir dir;
    TempDir logs;
    const std::string track = dir / "big.dat";
    const fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(96u << 20, 0));
    WriteBytes(track, original);
    WriteText(logs / "m.md3", kMagicText);
    const ProcessRun run = RunToEnd({TORVEX_TEST_HELPER_EXE, "interrupt", dir.Path(),
                                     TORVEX4_CLI_EXE, "insert", track, logs / "m.md3"},
                                    logs);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
    EXPECT_TRUE(ReadBytes(track) == original) << "the track is as it was";
}

// Ctrl+C while a command waits for a track that another program holds: no
// temporary exists yet, and the status still says the command was stopped.
TEST(ConsoleInterruption, CtrlCWhileWaitingForAHeldTrack) {
    TempDir dir;
    TempDir logs;
    const std::string track = dir / "t.dat";
    const fileio::Bytes original = MakeTrack(0, 4, fileio::Bytes(4096, 0));
    WriteBytes(track, original);
    ProcessRun run;
    {
        Holder holder("none", 30000, track);
        ASSERT_TRUE(holder.Holding());
        run = RunToEnd({TORVEX_TEST_HELPER_EXE, "interrupt-after", "1000", TORVEX4_CLI_EXE, "info",
                        track, "--set", "name=Monza"},
                       logs);
    }
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_TRUE(Temporaries(dir.Path()).empty());
    EXPECT_TRUE(ReadBytes(track) == original) << "the track is as it was";
}
#endif
