/*
 * Formats the record with the program's description table and passes the text to
 * fileio::WriteOutput as an output of the file layer.
 */
#include "core/MagicTextFile.h"

#include "core/KestrumVar.h"
#include "core/magic/MagicWriter.h"

void WriteMagicText(const std::uint8_t* record, std::size_t length, const std::string& path,
                    const fileio::OutputOptions& options) {
    fileio::WriteOutput(path, FormatMagicText(std::span(record, length), kestrum::DescriptionTable),
                        options);
}
