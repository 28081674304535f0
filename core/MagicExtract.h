// Getting the magic record stored in a track file back out as a magic text
// file. The track file is only ever read.
#pragma once

#include "core/track/StoredRecord.h"

#include <functional>
#include <optional>
#include <string>

using AskOutputFile = std::function<std::optional<std::string>()>;

// The question for a magic text file to write, through Ui()'s save dialog: the title "Save magic
// data", the magic files' filter and extension; the dialog asks before it replaces a file.
// Nothing when cancelled. "Get magic data from track file" and the magic data editor ask it.
std::optional<std::string> AskMagicTextOutput();

// Writes the record stored in the track file at trackPath as a magic text
// file to the path askOutput gives (nothing written when it gives none).
// Nothing happens when the track file does not exist; a track file without a
// record shows "does NOT contain custom magic data". True when written.
// An existing output is replaced only when replaceExisting, and never when it
// is the track file itself.
bool ExtractMagicData(const std::string& trackPath, const AskOutputFile& askOutput,
                      bool replaceExisting = true);
