// Runs the scripting command as a real process, the way a script does: in a
// folder of the test's own, with empty standard input, standard output and
// standard error captured, and a configuration folder of its own so that no
// settings file of the user's is read.
#pragma once

#include "tests/support/TestSupport.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string ShellQuote(const std::string& s) {
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The configuration folder the command sees as XDG_CONFIG_HOME.
inline std::string CliConfigHome(const TempDir& dir) {
    return dir / "config";
}

// Runs program (torvex4-cli, or the batch program) that way.
inline CliRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const TempDir& dir) {
    // Appended piece by piece: "text" + ShellQuote(...) makes GCC 12 at -O3
    // warn of overlapping copies inside std::string (-Wrestrict) that cannot
    // happen.
    std::string cmd = "cd ";
    cmd.append(ShellQuote(dir.Path())).append(" && XDG_CONFIG_HOME=");
    cmd.append(ShellQuote(CliConfigHome(dir))).append(" ").append(ShellQuote(program));
    for (const auto& a : args)
        cmd.append(" ").append(ShellQuote(a));
    cmd.append(" >").append(ShellQuote(dir / "cli-out.txt"));
    cmd.append(" 2>").append(ShellQuote(dir / "cli-err.txt")).append(" </dev/null");
    const int raw = std::system(cmd.c_str());
    CliRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadText(dir / "cli-out.txt");
    run.err = ReadText(dir / "cli-err.txt");
    return run;
}

// The line torvex4-cli writes to standard error about file.
inline std::string ErrLine(const std::string& file, const std::string& text) {
    std::string line = "torvex4-cli: ";
    line.append(file).append(": ").append(text).append("\n");
    return line;
}

inline CliRun RunCli(const std::vector<std::string>& args, const TempDir& dir) {
    return RunProgram(TORVEX4_CLI_EXE, args, dir);
}

// How RunBounded starts a program beside what RunProgram does: every signal at
// its default action, as a shell leaves it, an alarm that ends a run that would
// hang after seconds (status 128 + 14; 0: no alarm), and, when resource is set,
// that resource limit (setrlimit) at limit. Without keepOutput the standard
// output goes to /dev/null (an output too large to keep).
struct ProcessBounds {
    unsigned seconds = 60;
    std::optional<decltype(RLIMIT_FSIZE)> resource;
    std::uint64_t limit = 0;
    bool keepOutput = true;
};

// Runs program as RunProgram does, without a shell, within bounds. The status
// of a process that a signal ended is 128 + the signal, as a shell gives it.
inline CliRun RunBounded(const std::string& program, const std::vector<std::string>& args,
                         const TempDir& dir, const ProcessBounds& bounds) {
    const std::string out = bounds.keepOutput ? dir / "cli-out.txt" : "/dev/null",
                      err = dir / "cli-err.txt";
    std::string config = "XDG_CONFIG_HOME=";
    config.append(CliConfigHome(dir));
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0 || ::dup2(in, 0) < 0 ||
            ::chdir(dir.Path().c_str()) != 0)
            ::_exit(120);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        for (int sig = 1; sig < NSIG; ++sig)
            ::sigaction(sig, &defaults, nullptr);
        if (bounds.resource) {
            const struct rlimit rl { bounds.limit, bounds.limit };
            if (::setrlimit(*bounds.resource, &rl) != 0)
                ::_exit(121);
        }
        if (bounds.seconds > 0)
            ::alarm(bounds.seconds);
        char* env[] = {const_cast<char*>(config.c_str()), nullptr};
        ::execve(program.c_str(), argv.data(), env);
        ::_exit(122);
    }
    CliRun run;
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid)
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = bounds.keepOutput ? ReadText(out) : std::string();
    run.err = ReadText(err);
    return run;
}

// torvex4-cli run within seconds: a run that would hang fails instead.
inline CliRun RunCliBounded(const std::vector<std::string>& args, const TempDir& dir,
                            unsigned seconds = 60) {
    return RunBounded(TORVEX4_CLI_EXE, args, dir, ProcessBounds{seconds, std::nullopt, 0, true});
}

// program run under a resource limit (setrlimit's resource, set to limit).
inline CliRun RunUnderLimit(const std::string& program, const std::vector<std::string>& args,
                            const TempDir& dir, decltype(RLIMIT_FSIZE) resource,
                            std::uint64_t limit) {
    return RunBounded(program, args, dir, ProcessBounds{60, resource, limit, true});
}
