// Comparing GP4info names without regard to letter case.
//
// A name is read as UTF-8 when it is valid UTF-8 (names typed on a POSIX
// system and in the windows arrive so), and otherwise byte by byte in the
// Windows Western code page 1252, in which older track files store their text.
// Either way it becomes a sequence of code points, which are compared after
// simple case folding: one code point to one, for the letters of the Latin,
// Greek and Cyrillic scripts. So 'É' equals 'é' whether each is written in
// UTF-8 or in code page 1252, and 'Κ' (Greek capital kappa) does not equal
// 'Ί' (Greek capital iota with tonos), whose UTF-8 bytes differ only where
// code page 1252 has 'š' and 'Š'.
#pragma once

#include "core/base/Utf8.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// The simple case folding of c: its lower-case form for the letters of the
// Latin, Greek and Cyrillic scripts that have one (final sigma to sigma, the
// long s to s), c itself for every other code point.
char32_t FoldCase(char32_t c);

// The Unicode code point of a byte in code page 1252. The five bytes the code
// page leaves undefined stand for the C1 control codes of the same value.
char32_t CodePointOfCp1252(unsigned char byte);

// The folded code points of a name, one by one.
class FoldedCodePoints {
  public:
    explicit FoldedCodePoints(std::string_view text) : text_(text), utf8_(IsValidUtf8(text)) {}
    // The next folded code point; false at the end.
    bool Next(char32_t& c);

  private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool utf8_;
};

// a and b name the same thing without regard to letter case. Linear in their
// lengths.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// A hash of the folded code points of text: texts that SameTextIgnoringCase
// takes as equal have the same hash for the same seed.
std::uint64_t FoldedHash(std::string_view text, std::uint64_t seed);
