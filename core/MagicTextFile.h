// A magic record written as a magic text file with the program's description
// table (MagicWriter.h gives the text).
#pragma once

#include "core/file/FileReplace.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Writes FormatMagicText(record, DescriptionTable) to path as an output of
// the file layer (fileio::WriteOutput): created, or replaced in one step as
// options allow.
void WriteMagicText(const std::uint8_t* record, std::size_t length, const std::string& path,
                    const fileio::OutputOptions& options = {});
