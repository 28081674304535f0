// insert: compiles a magic text file and puts its record into a track file.
#include "app/cli/Commands.h"

#include "core/InsertMagicData.h"
#include "core/base/Messages.h"
#include "core/track/TrackFile.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace {

struct InsertArgs {
    std::string track;
    std::string magic;
    bool backup = false;
};

// Messages name the track file. --backup reaches the core through CliUi::BackupWanted. The result
// is kExitOk only when InsertMagicData succeeds.
int RunInsert(const InsertArgs& args, CliUi& ui) {
    ui.SetFile(args.track);
    ui.SetBackupWanted(args.backup);
    return InsertMagicData(args.magic, args.track) ? kExitOk : kExitFileProblem;
}

// A shared_ptr keeps the parsed arguments alive in the returned closure.
CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<InsertArgs>();
    cmd.add_flag("--backup", args->backup, msg::kCliInsertBackup);
    cmd.add_option("TRACK", args->track, msg::kCliArgTrack)->type_name("")->required();
    cmd.add_option("MAGIC", args->magic, msg::kCliArgMagic)->type_name("")->required();
    return [args](CliUi& ui, const GlobalOptions&) { return RunInsert(*args, ui); };
}

} // namespace

const Subcommand kInsertCommand{"insert", msg::kCliInsert, Define};
