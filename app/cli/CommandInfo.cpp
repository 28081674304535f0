// info: the GP4info block of a track file.
#include "app/cli/Commands.h"

#include "app/cli/JsonDocuments.h"
#include "core/GP4Info.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "core/track/GP4InfoBlock.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// The text is split at the first '='. So "name=a=b" gives "name" and "a=b", and "name=" gives an
// empty value. "=x", or a text with no '=', is a usage error.
std::pair<std::string, std::string> SplitSetting(const std::string& setting) {
    const auto eq = setting.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError(Format(msg::kCliBadSetting, setting.c_str()));
    return {setting.substr(0, eq), setting.substr(eq + 1)};
}

struct InfoArgs {
    std::string track;
    std::vector<std::string> set;    // NAME=VALUE
    std::vector<std::string> remove; // NAME
    bool json = false;
};

// All --set texts are split before the file is touched, so a malformed one is a usage error and no
// change is made.
int RunInfo(const InfoArgs& args, CliUi& ui) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const std::string& s : args.set)
        settings.push_back(SplitSetting(s));

    ui.SetFile(args.track);
    if (!fileio::FileExists(args.track))
        throw IoError(IoError::kFileNotFound, args.track);
    // Edits are made before anything is read. Without --json, a successful edit ends the command
    // with nothing printed.
    if (!settings.empty() || !args.remove.empty()) {
        if (!EditGP4InfoFile(args.track, args.remove, settings))
            return kExitFileProblem;
        // With --json, the block as it now stands follows.
        if (!args.json)
            return kExitOk;
    }

    // A file without a block reads as an empty list.
    const Refusable<std::optional<GP4InfoBlock>> loaded = LoadGP4InfoBlock(args.track);
    if (!loaded) {
        ui.ShowRefusal(loaded.refusal());
        return kExitFileProblem;
    }
    const std::optional<GP4InfoBlock>& block = *loaded;
    // A block that was read only in part is warned about, but its entries are still printed.
    if (block && !block->whole)
        ui.ShowMessage(MessageType::Warning, msg::kGP4InfoPartialRead);
    if (args.json) {
        // A static empty list gives the conditional a lasting NameValueList to refer to when the
        // file has no block.
        static const NameValueList none;
        PrintInfoJson(args.track, block.has_value(), block ? block->entries : none);
        return kExitOk;
    }
    if (!block)
        return kExitOk;
    // Each entry is written as raw bytes followed by a line break.
    for (std::size_t i = 0; i < block->entries.Count(); ++i) {
        const std::string_view entry = block->entries[i];
        std::fwrite(entry.data(), 1, entry.size(), stdout);
        std::fputc('\n', stdout);
    }
    FinishStandardOutput();
    return kExitOk;
}

CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<InfoArgs>();
    cmd.add_option("TRACK", args->track, msg::kCliArgTrack)->type_name("")->required();
    cmd.add_option("--set", args->set, msg::kCliOptSet)->type_name(msg::kCliTypeSetting);
    cmd.add_option("--delete", args->remove, msg::kCliOptDelete)->type_name(msg::kCliTypeName);
    cmd.add_flag("--json", args->json, msg::kCliOptJson);
    return [args](CliUi& ui, const GlobalOptions&) { return RunInfo(*args, ui); };
}

} // namespace

const Subcommand kInfoCommand{"info", msg::kCliInfo, Define};
