// table: the 17 built-in records of GP4.EXE.
#include "app/cli/Commands.h"

#include "app/cli/JsonDocuments.h"
#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/base/Messages.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// Prints each table entry as a text row, or the whole table as one JSON document, and reports each
// entry TrackEntryProblem finds against the file's size. The loop never stops at a bad entry, so
// every entry is listed, and the status is 1 when any entry was bad.
int RunTable(const std::string& exePath, CliUi& ui, bool json) {
    if (!ReadTable(exePath, ui))
        return kExitFileProblem;
    const std::uint64_t size = fileio::FileSize(exePath);
    int status = kExitOk;
    // Indexed by track number, so entry 0 stays empty; an empty text means the entry is fine.
    std::vector<std::string> problems(kTrackCount + 1);
    for (int track = 1; track <= kTrackCount; ++track) {
        const TrackTableEntry& e = kestrum::TrackTable[static_cast<std::size_t>(track)];
        if (!json)
            std::printf("%2d %10ld %6ld\n", track, static_cast<long>(e.offset),
                        static_cast<long>(e.length));
        if (std::optional<Refusal> problem = TrackEntryProblem(track, e, size)) {
            // Rows already printed reach standard output before the message about this entry.
            std::fflush(stdout);
            ui.ShowRefusal(problem->About(exePath));
            problems[static_cast<std::size_t>(track)] = problem->Message();
            status = kExitFileProblem;
        }
    }
    if (json)
        PrintJson(TableJson(exePath, size, kestrum::TrackTable, problems));
    std::fflush(stdout);
    return status;
}

struct TableArgs {
    std::string exe;
    bool json = false;
};

CommandRun Define(CLI::App& cmd) {
    // Shared with the returned run, so the fields CLI11 fills at parse time outlive Define.
    auto args = std::make_shared<TableArgs>();
    cmd.add_option("GP4.EXE", args->exe, msg::kCliArgExe)->type_name("")->required();
    cmd.add_flag("--json", args->json, msg::kCliOptJson);
    return [args](CliUi& ui, const GlobalOptions&) { return RunTable(args->exe, ui, args->json); };
}

} // namespace

const Subcommand kTableCommand{"table", msg::kCliTable, Define};
