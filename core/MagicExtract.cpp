/*
 * Pulls the magic record out of a track file and writes it as a magic text file. The track is only
 * read. ReadStoredRecord separates a refusal from a file that holds no record. The output path is
 * asked for only once a record exists. WriteMagicText lists the track as an input, so the output
 * never replaces it.
 */
#include "core/MagicExtract.h"

#include "core/MagicTextFile.h"
#include "core/UserInterface.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"

std::optional<std::string> AskMagicTextOutput() {
    return Ui().AskSaveFileName(msg::kSaveMagicTitle, msg::kSaveMagicFilter,
                                msg::kSaveMagicDefaultExt);
}

bool ExtractMagicData(const std::string& trackPath, const AskOutputFile& askOutput,
                      bool replaceExisting) {
    if (!fileio::FileExists(trackPath))
        return false;
    // The outer Refusable carries a read that was refused. The inner optional is empty when the
    // file is readable but holds no record.
    const Refusable<std::optional<fileio::Bytes>> stored = ReadStoredRecord(trackPath);
    if (!stored) {
        Ui().ShowRefusal(stored.refusal());
        return false;
    }
    const std::optional<fileio::Bytes>& record = *stored;
    if (!record) {
        Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic, trackPath);
        return false;
    }
    // The user is asked for an output only after a record is known to exist.
    std::optional<std::string> output = askOutput();
    if (!output)
        return false;
    WriteMagicText(record->data(), record->size(), *output,
                   {replaceExisting, {trackPath}, std::nullopt});
    return true;
}
