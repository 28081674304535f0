// A magic record read from wherever it comes from: a magic text file, a record
// file, a track file (the kind told by MagicFileKind.h) or GP4.EXE's table.
#pragma once

#include "core/file/FileIO.h"
#include "core/magic/MagicFileKind.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The record held by the file at path, of whatever kind, tag excluded:
// compiled in memory from a magic text, or read out of a record file or a
// track file. Every kind ends at the first 0xFFFF word after the fixed part,
// as the record is read once stored, so a bump word 65535 in a magic text
// ends its record there. A file that is not regular (a FIFO, a device) is
// read once, whole, and its kind told from those bytes. Nothing, after the
// message was shown through Ui() ("not a valid GP4 Magic file", "does NOT
// contain custom magic data", or, about a file that has not even the shape of
// a track file, that it is of no kind), when it holds none; file problems
// raise an IoError. kind, when given, is told the kind.
std::optional<fileio::Bytes> ReadMagicRecordFile(const std::string& path,
                                                 MagicFileKind* kind = nullptr);

// The built-in record of track (1 to 17) in the GP4.EXE at exePath, read
// through its track table (kestrum::TrackTable is filled from it). Nothing,
// after the refusal was shown through Ui(), for a file of another size or a
// table entry that cannot be read; file problems raise an IoError.
std::optional<fileio::Bytes> ReadExeRecord(const std::string& exePath, int track);
