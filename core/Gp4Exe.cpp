/*
 * Serves the GP4.EXE commands that turn a built-in track record into a magic text file.
 * ReadExeTrackTable must run first, because ReadBuiltInRecord indexes the kestrum::TrackTable it
 * fills. CreateMagicFileFromExe parses the asked number and hands a valid one to
 * WriteBuiltInMagicFile. That function reads the record through the table and writes it with
 * WriteMagicText.
 */
#include "core/Gp4Exe.h"

#include "core/KestrumVar.h"
#include "core/MagicTextFile.h"
#include "core/UserInterface.h"
#include "core/base/Format.h"
#include "core/base/IntegerRule.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"

bool ReadExeTrackTable(const std::string& path) {
    return ReadTrackTable(path, kestrum::TrackTable);
}

std::string AskTrackNumberThroughUi() {
    return Ui().AskText(msg::kCreateMagicCaption, msg::kTrackNumberPrompt,
                        msg::kTrackNumberInitial);
}

// The message carries the file's actual size and kGp4ExeSize, both widened to unsigned long long
// for Format.
Refusal ExeSizeRefusal(const std::string& exePath) {
    return Refusal(Format(msg::kCliExeRefused,
                          static_cast<unsigned long long>(fileio::FileSize(exePath)),
                          static_cast<unsigned long long>(kGp4ExeSize)),
                   exePath);
}

std::optional<fileio::Bytes> ReadBuiltInRecord(const std::string& exePath, int track) {
    // The table is indexed by the track number itself. TrackEntryProblem then checks the entry
    // against the file's size before any record byte is read.
    const TrackTableEntry entry = kestrum::TrackTable[static_cast<std::size_t>(track)];
    fileio::BinaryFile file(exePath, fileio::Access::ReadOnly);
    if (std::optional<Refusal> problem = TrackEntryProblem(track, entry, file.Size())) {
        Ui().ShowRefusal(problem->About(exePath));
        return std::nullopt;
    }
    // The buffer is exactly entry.length bytes, filled from entry.offset.
    fileio::Bytes record(static_cast<std::size_t>(entry.length));
    file.ReadAt(static_cast<std::uint64_t>(entry.offset), record.data(), record.size());
    file.Close();
    return record;
}

std::string WriteBuiltInMagicFile(const std::string& exePath, int track, const std::string& folder,
                                  bool replaceExisting) {
    const std::optional<fileio::Bytes> record = ReadBuiltInRecord(exePath, track);
    if (!record)
        return {};
    const std::string path = paths::JoinPath(folder, MagicFileNameForTrack(track));
    // exePath is listed as an input of the output, so the magic text can never replace the
    // executable.
    WriteMagicText(record->data(), record->size(), path,
                   {replaceExisting, {exePath}, std::nullopt});
    return path;
}

std::string CreateMagicFileFromExe(const std::string& exePath, const AskTrackNumber& ask) {
    // Text that is not a strict integer, or a number outside 1 to kTrackCount such as "0" or "18",
    // ends the command with an empty result.
    const std::optional<std::int32_t> number = ParseStrictInteger(ask());
    if (!number || *number < 1 || *number > kTrackCount)
        return {};
    // The empty folder means the current folder, and an existing file there is replaced.
    return WriteBuiltInMagicFile(exePath, *number, "", true);
}
