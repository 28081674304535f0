// set: values of the record stored in a track file, and its bump table,
// changed in place.
#include "app/cli/Commands.h"

#include "core/ChangeStoredRecord.h"
#include "core/base/Messages.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicLayout.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <memory>
#include <set>
#include <utility>

namespace {

struct SetArgs {
    std::string track;
    std::vector<std::string> changes; // LINE=VALUE
    std::optional<std::string> bumps; // --bumps FILE
    bool backup = false;
};

// The line of a change "LINE=VALUE", written in decimal digits alone; a
// malformed change is a usage error.
int LineOfChange(const std::string& change, std::size_t eq) {
    // At most three digits are accepted, so std::stoi cannot overflow. "007" gives 7, while "",
    // "1a", "0", or a number above kMagicValueLines is a usage error.
    const std::string line = change.substr(0, eq);
    const bool digits =
        !line.empty() && line.size() <= 3 &&
        std::all_of(line.begin(), line.end(), [](char c) { return c >= '0' && c <= '9'; });
    // A text that is not all digits gets 0, which the range check then rejects.
    const int number = digits ? std::stoi(line) : 0;
    if (number < 1 || number > static_cast<int>(kMagicValueLines))
        throw UsageError(Format(msg::kCliSetBadChange, change.c_str()));
    return number;
}

// The work runs in three stages. First, the form of every change is checked, where errors are
// usage errors. Next, each value is parsed for its line and the --bumps file is read, where a
// refusal exits as a file problem. Last comes one ChangeStoredRecord edit, so nothing is written
// until everything has parsed.
int RunSet(const SetArgs& args, CliUi& ui) {
    if (args.changes.empty() && !args.bumps)
        throw UsageError(msg::kCliSetNothing);
    // The form of every change first: a usage error before any value is judged.
    std::vector<std::pair<int, std::string>> typed;
    std::set<int> seen;
    for (const std::string& change : args.changes) {
        const std::size_t eq = change.find('=');
        if (eq == std::string::npos)
            throw UsageError(Format(msg::kCliSetBadChange, change.c_str()));
        const int line = LineOfChange(change, eq);
        // The same line given twice, as in "5=1 5=2", is a usage error even when both values are
        // equal.
        if (!seen.insert(line).second)
            throw UsageError(Format(msg::kCliSetLineTwice, line));
        typed.emplace_back(line, change.substr(eq + 1));
    }

    ui.SetFile(args.track);
    ui.SetBackupWanted(args.backup);
    std::vector<std::pair<int, std::int64_t>> values;
    for (const auto& [line, text] : typed) {
        Refusable<std::int32_t> value = ParseValueForLine(line, text);
        if (!value) {
            // A value refusal is reported as being about the track file.
            ui.ShowRefusal(value.refusal().About(args.track));
            return kExitFileProblem;
        }
        values.emplace_back(line, *value);
    }
    std::optional<std::vector<MagicBumpPair>> bumps;
    if (args.bumps) {
        // The bumps file is read whole, and errors from reading it leave RunSet as exceptions.
        const fileio::Bytes file = fileio::ReadWholeFile(*args.bumps);
        Refusable<std::vector<MagicBumpPair>> pairs = ParseBumpPairs(
            std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
        if (!pairs) {
            ui.ShowRefusal(pairs.refusal().About(*args.bumps));
            return kExitFileProblem;
        }
        bumps = std::move(*pairs);
    }

    // The edit returns the first refusal it meets. Values are set before bumps, so a refusal from
    // SetValues means ReplaceBumps is never tried. A false result exits as kExitFileProblem.
    const bool changed = ChangeStoredRecord(args.track, [&](EditableMagicRecord& record) {
        if (std::optional<Refusal> refused = record.SetValues(values))
            return refused;
        if (bumps)
            return record.ReplaceBumps(*bumps);
        return std::optional<Refusal>();
    });
    return changed ? kExitOk : kExitFileProblem;
}

CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<SetArgs>();
    cmd.add_flag("--backup", args->backup, msg::kCliInsertBackup);
    cmd.add_option("--bumps", args->bumps, msg::kCliOptBumps)->type_name(msg::kCliTypeFile);
    cmd.add_option("TRACK", args->track, msg::kCliArgTrack)->type_name("")->required();
    // CHANGES is optional, so --bumps alone is accepted; giving neither is caught by RunSet's
    // first check.
    cmd.add_option("CHANGES", args->changes, msg::kCliArgSetChanges)->type_name("");
    return [args](CliUi& ui, const GlobalOptions&) { return RunSet(*args, ui); };
}

} // namespace

const Subcommand kSetCommand{"set", msg::kCliSet, Define};
