// Why a file cannot be a track file (TrackShape.h decides it): data enough to
// write the message of a command that refuses the file and the short verdict
// of a check.
#pragma once

#include <cstdint>

struct TrackFault {
    enum class Kind { TooShort, SectionPastEnd };
    Kind kind = Kind::TooShort;
    std::uint64_t size = 0;       // the file's size
    int word = 0;                 // SectionPastEnd: the header word, 20 or 24
    std::uint64_t section = 0;    // SectionPastEnd: the position it gives
    std::uint64_t checksumAt = 0; // SectionPastEnd: size - 4
};
