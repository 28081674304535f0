// The subcommands of torvex4-cli. Each one is a thin layer over the core
// functions the windows use: it names the files, calls the core, and turns
// the outcome into an exit status and lines on standard output.
#pragma once

#include "app/cli/CliUi.h"
#include "core/base/Format.h"

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace CLI {
class App;
}

inline constexpr int kExitOk = 0;
inline constexpr int kExitFileProblem = 1; // I/O error, damaged file, refused input
inline constexpr int kExitUsage = 2;
// Standard output's reader went away before all was written (a pipe closed
// early, as "| head -1" does): the status a shell shows for cat or seq ended
// by SIGPIPE there, 128 + 13. Nothing is said.
inline constexpr int kExitOutputClosed = 141;

// Standard output's reader has gone: the command ends quietly with
// kExitOutputClosed.
class StandardOutputClosed : public std::exception {
  public:
    const char* what() const noexcept override { return "standard output closed"; }
};

// Flushes standard output: a write to it that failed, now or before, raises
// an IoError about "standard output", and StandardOutputClosed when its reader
// has gone. main does it once when a command ends; a command calls it where
// it must know at once.
void FinishStandardOutput();

// A mistake on the command line found once the arguments are parsed; it is
// reported with the usage hint and ends the run with kExitUsage.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// What every subcommand may use of the options given before it.
struct GlobalOptions {
    std::optional<std::string> ini; // --ini FILE: the settings file of the descriptions
};

// A subcommand once its arguments are parsed.
using CommandRun = std::function<int(CliUi& ui, const GlobalOptions& global)>;

// One subcommand: its name, its one-line help, and Define, which declares its
// arguments and options on its CLI11 subcommand and gives back what runs it.
// A new subcommand is one file that defines one of these, and one row of the
// list in main.cpp.
struct Subcommand {
    const char* name;
    const char* help;
    CommandRun (*define)(CLI::App& cmd);
    int troubleStatus = kExitFileProblem; // for an error that stops it
};

extern const Subcommand kInsertCommand;
extern const Subcommand kExtractCommand;
extern const Subcommand kCompileCommand;
extern const Subcommand kTableCommand;
extern const Subcommand kCreateCommand;
extern const Subcommand kInfoCommand;
extern const Subcommand kCheckCommand;
extern const Subcommand kDiffCommand;
extern const Subcommand kSetCommand;

// diff's own statuses, as those of diff and cmp.
inline constexpr int kExitDiffEqual = 0;
inline constexpr int kExitDiffDifferent = 1;
inline constexpr int kExitDiffTrouble = 2; // a file without a record, a bad name, an I/O error

// Reads the table of exePath into kestrum::TrackTable; a file of another size
// is reported and gives false.
bool ReadTable(const std::string& exePath, CliUi& ui);

// Fills the description table from the settings file at iniPath, or from the
// program's own settings file when there is none.
void LoadDescriptions(const std::optional<std::string>& iniPath);

// One file's part of a command that works through several: an Error raised
// by step, or an allocation that failed, is reported and gives
// kExitFileProblem, so the next file is still done. Otherwise step's own
// status.
int RunGuarded(CliUi& ui, const std::function<int()>& step);
