// extract: the record stored in track files, as magic text files or JSON.
#include "Commands.h"

#include "FileIO.h"
#include "IoError.h"
#include "JsonDocuments.h"
#include "KestrumVar.h"
#include "MagicExtract.h"
#include "MagicRecord.h"
#include "MagicWriter.h"
#include "Messages.h"
#include "PathRules.h"
#include "Refusal.h"
#include "TrackShape.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <memory>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void RequireFile(const std::string& path) {
    if (!fileio::FileExists(path))
        throw IoError(IoError::kFileNotFound, path);
}

int ExtractToStandardOutput(const std::string& track, CliUi& ui, bool json) {
    ui.SetFile(track);
    const std::optional<fileio::Bytes> record = ReadStoredRecord(track);
    if (!record) {
        Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic);
        return kExitFileProblem;
    }
    if (json) {
        PrintRecordJson(track, DecodeMagicRecord(*record), kestrum::DescriptionTable);
        return kExitOk;
    }
    const std::string text = FormatMagicText(*record, kestrum::DescriptionTable);
#ifdef _WIN32
    // The text carries its own CR LF line ends.
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    std::fwrite(text.data(), 1, text.size(), stdout);
    FinishStandardOutput();
    return kExitOk;
}

int ExtractToFile(const std::string& track, const std::string& out, bool force, CliUi& ui) {
    ui.SetFile(track);
    RequireFile(track); // the core does nothing at all for a missing track file
    return ExtractMagicData(
               track, [&] { return std::optional<std::string>(out); }, force)
               ? kExitOk
               : kExitFileProblem;
}

// The magic text file for a track file inside folder: track.dat gives
// folder/track.md3.
std::string OutputInFolder(const std::string& folder, const std::string& track) {
    return paths::JoinPath(folder, paths::ChangeFileExt(paths::ExtractFileName(track), ".md3"));
}

int RunExtract(const std::vector<std::string>& args, CliUi& ui, bool json, bool force) {
    if (json && args.size() != 1)
        throw UsageError(msg::kCliExtractJsonOneTrack);
    if (args.size() == 1)
        return ExtractToStandardOutput(args[0], ui, json);
    const std::string& last = args.back();
    const bool intoFolder = fileio::DirectoryExists(last);
    if (args.size() == 2 && !intoFolder)
        return ExtractToFile(args[0], last, force, ui);
    if (!intoFolder)
        throw UsageError(Format(msg::kCliExtractNeedsFolder, last.c_str()));

    // Two track files of the same name would write one output twice: refused
    // before anything is written.
    std::map<std::string, std::string> firstFor;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string out = OutputInFolder(last, args[i]);
        const auto [it, fresh] = firstFor.emplace(out, args[i]);
        if (!fresh) {
            ui.ShowRefusal(
                Refusal(Format(msg::kCliSameOutput, it->second.c_str(), args[i].c_str()), out));
            return kExitFileProblem;
        }
    }

    int status = kExitOk;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const int done = RunGuarded(ui, [&] {
            const std::string out = OutputInFolder(last, args[i]);
            const int extracted = ExtractToFile(args[i], out, force, ui);
            if (extracted == kExitOk)
                std::printf("%s\n", out.c_str());
            return extracted;
        });
        if (done != kExitOk)
            status = kExitFileProblem;
    }
    std::fflush(stdout);
    return status;
}

struct ExtractArgs {
    std::vector<std::string> files;
    bool json = false;
    bool force = false;
};

CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<ExtractArgs>();
    cmd.add_option("TRACK", args->files, msg::kCliExtractArgs)->type_name("")->required();
    cmd.add_flag("--json", args->json, msg::kCliOptJson);
    cmd.add_flag("--force", args->force, msg::kCliOptForce);
    return [args](CliUi& ui, const GlobalOptions& global) {
        LoadDescriptions(global.ini);
        return RunExtract(args->files, ui, args->json, args->force);
    };
}

} // namespace

const Subcommand kExtractCommand{"extract", msg::kCliExtract, Define};
