// torvex4-cli: every operation of the core for scripts and terminals.
// Results go to standard output, messages to standard error as
// "torvex4-cli: FILE: message"; the exit status is 0 on success, 1 for a file
// problem and 2 for wrong usage.
#include "app/cli/CliUi.h"
#include "app/cli/Commands.h"

#include "Version.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "core/file/Session.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

void ReportUsage(const std::string& what) {
    // what may quote an argument: any letters.
    fileio::WriteText(stderr,
                      std::string(msg::kCliName) + ": " + what + "\n" + msg::kCliUsageHint + "\n");
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{msg::kCliDescription, msg::kCliName};
    app.footer(msg::kCliFooter);
    app.set_version_flag("--version", std::string(msg::kCliName) + " " + TORVEX_VERSION,
                         msg::kCliOptVersion);
    app.require_subcommand(1);
    app.fallthrough();

    std::string iniPath;
    CLI::Option* iniOption =
        app.add_option("--ini", iniPath, msg::kCliOptIni)->type_name(msg::kCliTypeFile);

    // The subcommands, in the order --help lists them.
    const Subcommand* const subcommands[] = {
        &kInsertCommand, &kExtractCommand, &kCompileCommand, &kTableCommand, &kCreateCommand,
        &kInfoCommand,   &kCheckCommand,   &kDiffCommand,    &kSetCommand,
    };
    CommandRun run;
    int troubleStatus = kExitFileProblem;
    for (const Subcommand* s : subcommands) {
        CLI::App* cmd = app.add_subcommand(s->name, s->help);
        cmd->callback([&run, &troubleStatus, s, definedRun = s->define(*cmd)] {
            run = definedRun;
            troubleStatus = s->troubleStatus;
        });
    }

    fileio::KeepRunningWhenOutputCloses();
    CliUi ui;
    try {
        try {
            // The arguments as UTF-8 (on Windows from the wide command line), in the reverse
            // order this call takes them.
            std::vector<std::string> args = fileio::ProgramArguments(argc, argv);
            std::reverse(args.begin(), args.end());
            app.parse(args);
        } catch (const CLI::ParseError& e) {
            if (e.get_exit_code() != static_cast<int>(CLI::ExitCodes::Success)) {
                ReportUsage(e.what());
                return kExitUsage;
            }
            const int status = app.exit(e); // --help, --version
            FinishStandardOutput();
            return status;
        }
        GlobalOptions global;
        if (iniOption->count())
            global.ini = iniPath;
        const int status = run(ui, global);
        // Whatever the command printed has arrived, or the status says not.
        FinishStandardOutput();
        return status;
    } catch (const StandardOutputClosed&) {
        return kExitOutputClosed;
    } catch (const UsageError& e) {
        ReportUsage(e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        // An Error, or an allocation that failed ("Not enough memory").
        std::fflush(stdout);
        ui.ShowError(e);
        return troubleStatus;
    }
}
