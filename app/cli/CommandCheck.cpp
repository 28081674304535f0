// check: the trailing checksum and the header word at 8 of track files.
#include "app/cli/Commands.h"

#include "app/cli/JsonDocuments.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/track/TrackCheck.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

// What is wrong with a file, one text per fault; none when nothing is.
std::vector<std::string> Faults(const TrackCheckResult& r) {
    // When r.fault is set, its verdict is the only text, and the checksum and size-word
    // comparisons are not made.
    if (r.fault)
        return {TrackFaultVerdict(*r.fault)};
    std::vector<std::string> faults;
    if (!r.ChecksumRight())
        faults.push_back(Format(msg::kCliChecksumWrong, r.stored.byteSum, r.stored.rotatingSum,
                                r.computed.byteSum, r.computed.rotatingSum));
    if (!r.SizeWordRight())
        faults.push_back(Format(msg::kCliSizeWordWrong, static_cast<unsigned long>(r.sizeWord),
                                static_cast<unsigned long long>(r.expectedSizeWord)));
    return faults;
}

// Example: {"x", "y"} gives "x; y"; an empty list gives "".
std::string Joined(const std::vector<std::string>& faults) {
    std::string text;
    for (const std::string& f : faults)
        text += (text.empty() ? "" : "; ") + f;
    return text;
}

struct CheckArgs {
    std::vector<std::string> tracks;
    bool fix = false;
    bool json = false;
};

// Each track is checked on its own. A failure on one sets the overall status to kExitFileProblem,
// but the loop still goes on to the next file. With --fix, a file that had faults still counts as
// OK.
int RunCheck(const CheckArgs& args, CliUi& ui) {
    int status = kExitOk;
    Json files = Json::array();
    for (const std::string& track : args.tracks) {
        ui.SetFile(track);
        std::optional<TrackCheckResult> checked;
        std::vector<std::string> faults;
        std::string error;
        const int done = RunGuarded(ui, [&] {
            // An Error from the core has its text kept for the JSON entry, and is then rethrown
            // for RunGuarded to handle.
            Refusable<TrackCheckResult> result = [&] {
                try {
                    return args.fix ? RepairTrackFile(track) : CheckTrackFile(track);
                } catch (const Error& e) {
                    error = e.what();
                    throw;
                }
            }();
            // A refusal keeps its text for the JSON entry, is shown, and counts the file as a
            // problem.
            if (!result) {
                error = result.refusal().Message();
                // What was printed for the files before comes first.
                std::fflush(stdout);
                ui.ShowRefusal(result.refusal());
                return kExitFileProblem;
            }
            checked = *result;
            faults = Faults(*checked);
            const std::string text = Joined(faults);
            // With --json all files are printed below, in one document.
            if (!args.json) {
                if (faults.empty())
                    PrintResultLine(track + ": " + msg::kCliCheckOk);
                else if (args.fix)
                    PrintResultLine(track + ": " + msg::kCliCheckRepaired + text);
                else
                    PrintResultLine(track + ": " + text);
            }
            return faults.empty() || args.fix ? kExitOk : kExitFileProblem;
        });
        // Any result other than kExitOk, whatever its value, becomes kExitFileProblem for the
        // whole run.
        if (done != kExitOk)
            status = kExitFileProblem;
        // The JSON entry is added even for a failed file. In that case checked stays empty, and
        // error holds the refusal or Error text when there was one.
        if (args.json)
            files.push_back(CheckFileJson(track, checked, faults, args.fix, error));
    }
    if (args.json)
        PrintJson(Json{{"files", std::move(files)}});
    std::fflush(stdout);
    return status;
}

// The arguments live in a shared_ptr, so the returned closure keeps alive the object that CLI11
// writes the parsed values into.
CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<CheckArgs>();
    cmd.add_option("TRACK", args->tracks, msg::kCliArgTracks)->type_name("")->required();
    cmd.add_flag("--fix", args->fix, msg::kCliOptFix);
    cmd.add_flag("--json", args->json, msg::kCliOptJson);
    return [args](CliUi& ui, const GlobalOptions&) { return RunCheck(*args, ui); };
}

} // namespace

const Subcommand kCheckCommand{"check", msg::kCliCheck, Define};
