// The magic text compiler: a magic text file in, the tagged record out.
//
// The text is read line by line (a line ends at LF or CR LF; a lone CR is
// dropped; past the end come empty lines). Line 1 must be exactly
// "[GP4 magic file]". Lines 3 to 141 are the 139 values, each the text before
// its first ";" with blanks and control characters trimmed; the next three
// lines are skipped; every further non-empty line, up to the end or a Ctrl-Z
// at the start of a line, is a bump pair "first,second". Numbers follow
// ParseMagicInteger; lines are counted, labels never compared.
//
// The game ends the bump table at the first word 0xFFFF after the fixed part,
// so a bump pair holding that word (65535, -1, $FFFF, or any spelling whose
// low 16 bits are all set) would cut the table there once stored: such a
// text is refused by everything that compiles it to store or write it.
#pragma once

#include "core/base/Refusal.h"
#include "core/file/FileIO.h"

#include <optional>
#include <span>
#include <string>

// The tag and the record compiled from the bytes of a magic text file, or
// nothing when its first line is not the magic header. Every bump pair is
// encoded as it stands, a word 0xFFFF included.
std::optional<fileio::Bytes> CompileMagicRecord(std::span<const std::uint8_t> text);

// The same, for a record that is to be stored: refused ("not a valid GP4 Magic
// file") when the first line is not the header, and refused naming the line
// when a bump pair holds the word 0xFFFF, which would end the stored table
// there and lose that pair and the pairs after it. The refusal names no file.
Refusable<fileio::Bytes> CompileStorableRecord(std::span<const std::uint8_t> text);
