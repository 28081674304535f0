// A magic text file compiled (MagicCompiler.h), its refusal shown to the user.
#pragma once

#include "core/file/FileIO.h"

#include <optional>
#include <string>

// Reads the magic text file at textPath, compiled in memory by
// CompileStorableRecord. Shows its refusal about textPath and gives back
// nothing when it refuses; file failures raise an IoError.
std::optional<fileio::Bytes> CompileMagicTextFile(const std::string& textPath);

// Compiles textPath and writes the tag and the record to recordPath (created,
// or replaced when replaceExisting; never textPath itself). False when the
// text is refused (CompileStorableRecord); nothing is written.
bool CompileMagicText(const std::string& textPath, const std::string& recordPath,
                      bool replaceExisting = true);
