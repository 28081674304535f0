// extract: the record stored in track files, as magic text files or JSON.
#include "app/cli/Commands.h"

#include "app/cli/JsonDocuments.h"
#include "core/KestrumVar.h"
#include "core/MagicExtract.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/magic/MagicRecordValues.h"
#include "core/magic/MagicWriter.h"
#include "core/track/TrackShape.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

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
    const Refusable<std::optional<fileio::Bytes>> stored = ReadStoredRecord(track);
    if (!stored) {
        ui.ShowRefusal(stored.refusal());
        return kExitFileProblem;
    }
    const std::optional<fileio::Bytes>& record = *stored;
    if (!record) {
        Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic);
        return kExitFileProblem;
    }
    if (json) {
        PrintRecordJson(track, DecodeRecordValues(*record), kestrum::DescriptionTable);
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

// The track whose output is the file id, among those met so far.
std::optional<std::string>
WrittenAs(const std::vector<std::pair<fileio::FileId, std::string>>& outputs, fileio::FileId id) {
    for (const auto& [known, track] : outputs)
        if (known == id)
            return track;
    return std::nullopt;
}

// The same for an output that exists before anything is written; the track
// is listed as that file's writer when it is the first.
std::optional<std::string>
FirstWriterOf(std::vector<std::pair<fileio::FileId, std::string>>& outputs, fileio::FileId id,
              const std::string& track) {
    if (std::optional<std::string> first = WrittenAs(outputs, id))
        return first;
    outputs.emplace_back(id, track);
    return std::nullopt;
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

    // Two track files whose outputs are one file would write it twice: refused
    // before anything is written when the names say so (letter case aside
    // where the file system ignores it) or when they name one existing file.
    std::map<std::string, std::string> firstFor;
    std::vector<std::pair<fileio::FileId, std::string>> existing;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const std::string out = OutputInFolder(last, args[i]);
        const auto [it, fresh] = firstFor.emplace(paths::FoldCaseForFileSystem(out), args[i]);
        std::optional<std::string> first;
        if (!fresh)
            first = it->second;
        else if (const std::optional<fileio::FileId> id = fileio::IdOf(out))
            first = FirstWriterOf(existing, *id, args[i]);
        if (first) {
            ui.ShowRefusal(
                Refusal(Format(msg::kCliSameOutput, first->c_str(), args[i].c_str()), out));
            return kExitFileProblem;
        }
    }

    // An output the file system finds to be one written before (a volume that
    // ignores case, unknown beforehand) is not written over.
    std::vector<std::pair<fileio::FileId, std::string>> written;
    int status = kExitOk;
    for (std::size_t i = 0; i + 1 < args.size(); ++i) {
        const int done = RunGuarded(ui, [&] {
            const std::string out = OutputInFolder(last, args[i]);
            if (const std::optional<fileio::FileId> id = fileio::IdOf(out)) {
                if (const std::optional<std::string> first = WrittenAs(written, *id)) {
                    ui.ShowRefusal(Refusal(
                        Format(msg::kCliSameOutputFound, first->c_str(), args[i].c_str()), out));
                    return kExitFileProblem;
                }
            }
            const int extracted = ExtractToFile(args[i], out, force, ui);
            if (extracted == kExitOk) {
                PrintResultLine(out);
                if (const std::optional<fileio::FileId> id = fileio::IdOf(out))
                    written.emplace_back(*id, args[i]);
            }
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
