// info: the GP4info block of a track file.
#include "Commands.h"

#include "FileIO.h"
#include "GP4Info.h"
#include "IoError.h"
#include "KestrumVar.h"
#include "Messages.h"

#include <cstdio>
#include <utility>

namespace {

std::pair<std::string, std::string> SplitSetting(const std::string& setting) {
    const auto eq = setting.find('=');
    if (eq == std::string::npos || eq == 0)
        throw UsageError(Format(msg::kCliBadSetting, setting.c_str()));
    return {setting.substr(0, eq), setting.substr(eq + 1)};
}

} // namespace

int RunInfo(const InfoArgs& args, CliUi& ui) {
    std::vector<std::pair<std::string, std::string>> settings;
    for (const std::string& s : args.set)
        settings.push_back(SplitSetting(s));

    ui.SetFile(args.track);
    if (!fileio::FileExists(args.track))
        throw IoError(IoError::kFileNotFound, args.track);
    NameValueList& list = kestrum::GP4InfoList;
    list.Clear();
    bool whole = true;
    ReadGP4Info(args.track, whole); // a file without a block reads as an empty list

    if (settings.empty() && args.remove.empty()) {
        for (std::size_t i = 0; i < list.Count(); ++i) {
            const std::string_view entry = list[i];
            std::fwrite(entry.data(), 1, entry.size(), stdout);
            std::fputc('\n', stdout);
        }
        std::fflush(stdout);
        if (!whole)
            ui.ShowMessage(MessageType::Warning, msg::kGP4InfoPartialRead);
        return kExitOk;
    }
    // Nothing to change: the file stays as it is, block or none.
    if (!EditGP4InfoList(list, args.remove, settings))
        return kExitOk;
    return WriteGP4Info(args.track) ? kExitOk : kExitFileProblem;
}
