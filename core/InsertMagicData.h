// "Insert data": a magic text file compiled and inserted into a track file
// (TrackFile.h decides where, TrackRewrite.h streams the new file).
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The whole insertion of a magic text file into a track file, reporting to the
// user through Ui(): "File not found!", the compiler's refusal, a file that
// cannot be a track file, a damaged header, a backup that failed, "Done.".
// Gives back whether a record was inserted. I/O errors, and a track file
// larger than 4 GiB, are raised; the track file is then unchanged. The track
// is streamed (TrackRewrite.h): only its header and a possible tag are read
// before the rewrite, and memory does not grow with its size.
bool InsertMagicData(const std::string& magicTextPath, const std::string& trackPath);

// The same insertion for a record already in memory (the tag "MA03", the
// fixed part, the pairs and the terminator), as the magic data editor and
// torvex4-cli set give it: the track's lock, the decision, the backup box, the
// streamed rewrite, "Done.". No file other than the track (and its backup) is
// written. Throws std::invalid_argument for bytes that do not start with the
// tag and a whole fixed part.
bool InsertMagicRecord(std::span<const std::uint8_t> taggedRecord, const std::string& trackPath);
