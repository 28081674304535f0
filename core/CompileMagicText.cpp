/*
 * Compiles a magic text file into tagged record bytes in memory and, for CompileMagicText, writes
 * them to a record file; a refusal is shown through Ui() and stops before any write.
 */
#include "core/CompileMagicText.h"

#include "core/UserInterface.h"
#include "core/file/FileReplace.h"
#include "core/magic/MagicCompiler.h"

#include <utility>

std::optional<fileio::Bytes> CompileMagicTextFile(const std::string& textPath) {
    Refusable<fileio::Bytes> record = CompileStorableRecord(fileio::ReadWholeFile(textPath));
    if (!record) {
        Ui().ShowRefusal(record.refusal().About(textPath));
        return std::nullopt;
    }
    // Moves the compiled bytes out instead of copying the record.
    return std::move(*record);
}

bool CompileMagicText(const std::string& textPath, const std::string& recordPath,
                      bool replaceExisting) {
    auto record = CompileMagicTextFile(textPath);
    if (!record)
        return false;
    fileio::WriteOutput(recordPath, *record, {replaceExisting, {textPath}, std::nullopt});
    return true;
}
