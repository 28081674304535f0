// The commands on GP4.EXE's built-in magic records (ExeTable.h): reading its
// track table into the program's state and writing a record out as a magic
// text file.
#pragma once

#include "core/base/Refusal.h"
#include "core/exe/ExeTable.h"
#include "core/file/FileIO.h"

#include <functional>
#include <optional>
#include <string>

// Fills kestrum::TrackTable from the file at path, as ReadTrackTable does.
bool ReadExeTrackTable(const std::string& path);

// The question for the track number: gives back the text typed (the initial
// text "1" when cancelled).
using AskTrackNumber = std::function<std::string()>;

// The question asked through Ui(), with the command's caption and prompt.
std::string AskTrackNumberThroughUi();

// The refusal of a file at exePath whose size is not GP4.EXE's.
Refusal ExeSizeRefusal(const std::string& exePath);

// The record of track (1 to 17) as kestrum::TrackTable places it in exePath.
// Nothing, after the refusal was shown through Ui(), when the table entry
// cannot be read; file problems raise an IoError.
std::optional<fileio::Bytes> ReadBuiltInRecord(const std::string& exePath, int track);

// Checks the table entry of track (1 to 17; a bad one is refused with a
// message, nothing written), reads its record out of exePath and writes it as
// MagicFileNameForTrack(track) into folder ("" for the current folder). Gives
// back the path written, or empty when nothing was written. An existing file
// is replaced only when replaceExisting; never exePath.
std::string WriteBuiltInMagicFile(const std::string& exePath, int track, const std::string& folder,
                                  bool replaceExisting);

// The menu command "Create magic file from GP4.EXE": asks for a track number
// (1 to 17; anything else ends the command silently) and writes that track's
// record by WriteBuiltInMagicFile into the current folder, replacing a file
// already there. Gives back the name written, or empty when nothing was.
std::string CreateMagicFileFromExe(const std::string& exePath, const AskTrackNumber& ask);
