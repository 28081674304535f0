// The GP4info commands: the block of a track file (GP4InfoBlock.h) read into
// the program's state, written back from it, and edited in place.
#pragma once

#include <string>
#include <utility>
#include <vector>

// Appends the entries of the track file's block to kestrum::GP4InfoList and
// sets kestrum::GP4InfoPos to the block's position. False, the list unchanged
// and the position unset (0), when the file does not exist or has no block.
// The file is only read.
bool ReadGP4Info(const std::string& trackPath);

// Rewrites the block of the track file from kestrum::GP4InfoList, at
// kestrum::GP4InfoPos as the last read of that file left it, or in place of
// the checksum when it is unset (the position is then set). The file is
// replaced in one step, checksum and header word at 8 repaired. False, with
// nothing written, when the file does not exist, or when DecideGP4InfoWrite
// refuses (shown through Ui()).
bool WriteGP4Info(const std::string& trackPath);

// Deletes and sets entries of the block of the track file at path as
// EditGP4InfoList does, reading and rewriting the file in one step. A file
// that cannot be a track file is refused even when nothing would change;
// otherwise nothing is written when the list stays as it was (no empty block
// is added). False, with the file unchanged, when DecideGP4InfoWrite refuses
// (shown through Ui()). Larger than 2 GiB raises an Error before it is read.
bool EditGP4InfoFile(const std::string& trackPath, const std::vector<std::string>& remove,
                     const std::vector<std::pair<std::string, std::string>>& set);
