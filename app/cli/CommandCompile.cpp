// compile: a magic text file into a record file (the tag and the record).
#include "app/cli/Commands.h"

#include "core/CompileMagicText.h"
#include "core/base/Messages.h"
#include "core/magic/MagicCompiler.h"

#include <CLI/CLI.hpp>

#include <memory>

namespace {

struct CompileArgs {
    std::string magic;
    std::string record;
    bool force = false;
};

// Messages without a file of their own name the magic text file. The result is kExitOk only when
// CompileMagicText reports success, with --force passed straight through.
int RunCompile(const CompileArgs& args, CliUi& ui) {
    ui.SetFile(args.magic);
    return CompileMagicText(args.magic, args.record, args.force) ? kExitOk : kExitFileProblem;
}

// A shared_ptr keeps the parsed arguments alive in the returned closure after Define returns.
CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<CompileArgs>();
    cmd.add_option("MAGIC", args->magic, msg::kCliArgMagic)->type_name("")->required();
    cmd.add_option("RECORD", args->record, msg::kCliArgRecord)->type_name("")->required();
    cmd.add_flag("--force", args->force, msg::kCliOptForce);
    return [args](CliUi& ui, const GlobalOptions&) { return RunCompile(*args, ui); };
}

} // namespace

const Subcommand kCompileCommand{"compile", msg::kCliCompile, Define};
