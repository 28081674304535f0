// diff: what differs between two magic records, wherever each comes from.
#include "app/cli/Commands.h"

#include "app/cli/JsonDocuments.h"
#include "core/KestrumVar.h"
#include "core/MagicSource.h"
#include "core/base/IntegerRule.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicDiff.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <memory>

namespace {

// Gives the side's kind text. TrackFile, and any value not listed, falls through to "track".
const char* KindName(MagicFileKind kind) {
    switch (kind) {
    case MagicFileKind::MagicText:
        return "magic-text";
    case MagicFileKind::RecordFile:
        return "record";
    case MagicFileKind::TrackFile:
        break;
    }
    return "track";
}

// The record named by arg, or nothing when the file holds none (the message
// has been shown).
std::optional<DiffSide> LoadSide(const std::string& arg, CliUi& ui) {
    // The argument is first tried as a GP4.EXE:N name, where SplitExeRecordName is given
    // FileExists to test paths. Only when that split yields nothing is the whole argument read as
    // a file path.
    DiffSide side;
    side.name = arg;
    ui.SetFile(arg);
    fileio::Bytes record;
    if (const auto exe = SplitExeRecordName(arg, fileio::FileExists)) {
        // The track number must be a strict integer from 1 to kTrackCount; "GP4.EXE:0" is a usage
        // error, not trouble.
        const std::optional<std::int32_t> n = ParseStrictInteger(exe->track);
        if (!n || *n < 1 || *n > kTrackCount)
            throw UsageError(Format(msg::kCliDiffBadTrackNumber, exe->track.c_str()));
        // From here on, messages name the executable rather than the whole argument.
        ui.SetFile(exe->exePath);
        if (!fileio::FileExists(exe->exePath))
            throw IoError(IoError::kFileNotFound, exe->exePath);
        std::optional<fileio::Bytes> read = ReadExeRecord(exe->exePath, *n);
        // An empty result means no record could be taken, and the message has already been shown;
        // the caller turns this into trouble.
        if (!read)
            return std::nullopt;
        record = std::move(*read);
        side.kind = "gp4exe";
        side.file = exe->exePath;
        side.track = *n;
    } else {
        if (!fileio::FileExists(arg))
            throw IoError(IoError::kFileNotFound, arg);
        // kind starts as TrackFile and holds whatever ReadMagicRecordFile reports through the
        // pointer.
        MagicFileKind kind = MagicFileKind::TrackFile;
        std::optional<fileio::Bytes> read = ReadMagicRecordFile(arg, &kind);
        if (!read)
            return std::nullopt;
        record = std::move(*read);
        side.kind = KindName(kind);
        side.file = arg;
    }
    // Both branches end with raw record bytes, which are decoded into the values that are
    // compared.
    side.record = DecodeRecordValues(record);
    return side;
}

void PrintLine(const std::string& line) {
    PrintResultLine(line);
}

// Value differences come first, one line each, using the form without a description when a line's
// description is empty. Bump lines follow only when the tables differ: first the two counts, then
// each change. A change on side A prints as removed, and one on side B as added.
void PrintDifferences(const MagicDifferences& d, const DescriptionArray& descriptions) {
    for (const MagicValueDifference& v : d.values) {
        const std::string& description = descriptions[static_cast<std::size_t>(v.line)];
        PrintLine(description.empty() ? Format(msg::kCliDiffValueNoDescription, v.line,
                                               static_cast<long>(v.a), static_cast<long>(v.b))
                                      : Format(msg::kCliDiffValue, v.line, description.c_str(),
                                               static_cast<long>(v.a), static_cast<long>(v.b)));
    }
    if (d.BumpTablesEqual())
        return;
    PrintLine(Format(msg::kCliDiffBumpCount, static_cast<unsigned long long>(d.bumpsA),
                     static_cast<unsigned long long>(d.bumpsB)));
    for (const MagicBumpChange& c : d.bumps)
        PrintLine(Format(
            c.side == MagicBumpChange::Side::A ? msg::kCliDiffBumpRemoved : msg::kCliDiffBumpAdded,
            static_cast<unsigned>(c.value.first), static_cast<unsigned>(c.value.second),
            static_cast<unsigned long long>(c.pair)));
}

struct DiffArgs {
    std::string a; // a track file, magic text, record file or GP4.EXE:N
    std::string b;
    bool json = false;
    std::optional<std::string> ini; // the descriptions' settings file (--ini)
};

// The exit code is equal, different or trouble. UsageError and StandardOutputClosed pass on to the
// caller unchanged. Any other exception is shown after standard output is flushed, so earlier
// output comes first, and then it counts as trouble.
int RunDiff(const DiffArgs& args, CliUi& ui) {
    // As diff and cmp: any trouble is 2, never to be taken for "different".
    try {
        LoadDescriptions(args.ini);
        const std::optional<DiffSide> a = LoadSide(args.a, ui);
        if (!a)
            return kExitDiffTrouble;
        // B is read only after A succeeded; when A fails, B is never opened.
        const std::optional<DiffSide> b = LoadSide(args.b, ui);
        if (!b)
            return kExitDiffTrouble;
        const MagicDifferences d = DiffMagicRecords(a->record, b->record);
        if (args.json) {
            PrintDiffJson(*a, *b, d, kestrum::DescriptionTable);
        } else {
            PrintDifferences(d, kestrum::DescriptionTable);
            FinishStandardOutput();
        }
        // Equality comes from MagicDifferences::Equal, the same with or without --json.
        return d.Equal() ? kExitDiffEqual : kExitDiffDifferent;
    } catch (const UsageError&) {
        throw;
    } catch (const StandardOutputClosed&) {
        throw;
    } catch (const std::exception& e) {
        std::fflush(stdout);
        ui.ShowError(e);
        return kExitDiffTrouble;
    }
}

CommandRun Define(CLI::App& cmd) {
    auto args = std::make_shared<DiffArgs>();
    cmd.footer(msg::kCliDiffFooter);
    cmd.add_option("A", args->a, msg::kCliArgRecordSide)->type_name("")->required();
    cmd.add_option("B", args->b, msg::kCliArgRecordSide)->type_name("")->required();
    cmd.add_flag("--json", args->json, msg::kCliOptJson);
    return [args](CliUi& ui, const GlobalOptions& global) {
        // Loaded by diff itself: a missing settings file is trouble (2) there.
        args->ini = global.ini;
        return RunDiff(*args, ui);
    };
}

} // namespace

// Unlike the other commands, diff gives kExitDiffTrouble as a further field of its Subcommand.
const Subcommand kDiffCommand{"diff", msg::kCliDiff, Define, kExitDiffTrouble};
