// create: magic text files from the built-in records of GP4.EXE.
#include "app/cli/Commands.h"

#include "core/Gp4Exe.h"
#include "core/base/IntegerRule.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

struct CreateArgs {
    std::string exe;
    std::string which; // a track number or "all"
    std::string dir;   // empty: the current folder
    bool force = false;
};

int RunCreate(const CreateArgs& args, CliUi& ui) {
    // "all", in any ASCII case, selects tracks 1 to kTrackCount. Otherwise the text must be a
    // strict integer in that range: "3" writes only track 3, while "0" or "x" is a usage error.
    // This check comes before GP4.EXE is read at all.
    int first = 1, last = kTrackCount;
    if (paths::LowerAscii(args.which) != "all") {
        const std::optional<std::int32_t> n = ParseStrictInteger(args.which);
        if (!n || *n < 1 || *n > kTrackCount)
            throw UsageError(Format(msg::kCliBadTrackNumber, args.which.c_str()));
        first = last = *n;
    }
    // If the table cannot be read, the command returns before any file is written.
    if (!ReadTable(args.exe, ui))
        return kExitFileProblem;
    // An empty --dir is allowed. A named folder must already exist, or the run stops before any
    // track is handled.
    if (!args.dir.empty() && !fileio::DirectoryExists(args.dir))
        throw IoError(IoError::kFileNotFound, args.dir);

    int status = kExitOk;
    // Each track runs in its own RunGuarded call, so one failure does not stop the rest. The
    // status becomes kExitFileProblem if any track failed.
    for (int track = first; track <= last; ++track) {
        const int done = RunGuarded(ui, [&] {
            const std::string written =
                WriteBuiltInMagicFile(args.exe, track, args.dir, args.force);
            if (written.empty())
                return kExitFileProblem; // the core has said why
            // Each written path goes to standard output on a line of its own.
            PrintResultLine(written);
            return kExitOk;
        });
        if (done != kExitOk)
            status = kExitFileProblem;
    }
    std::fflush(stdout);
    return status;
}

CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<CreateArgs>();
    cmd.add_option("GP4.EXE", args->exe, msg::kCliArgExe)->type_name("")->required();
    cmd.add_option("N", args->which, msg::kCliArgTrackNumber)->type_name("")->required();
    cmd.add_option("--dir", args->dir, msg::kCliOptDir)->type_name(msg::kCliTypeFolder);
    cmd.add_flag("--force", args->force, msg::kCliOptForce);
    // The descriptions from the global --ini settings are loaded before the run.
    return [args](CliUi& ui, const GlobalOptions& global) {
        LoadDescriptions(global.ini);
        return RunCreate(*args, ui);
    };
}

} // namespace

const Subcommand kCreateCommand{"create", msg::kCliCreate, Define};
