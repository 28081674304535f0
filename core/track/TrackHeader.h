// The words of a track file's header that the program uses, and the size of
// its trailing checksum:
//
//   byte 8   checksum offset  file size - 4, where the trailing checksum sits
//   byte 20  magic offset     the stored record's tag, counted from byte 32
//   byte 24  next offset      the section after the record, counted from byte 32
#pragma once

#include <cstdint>

inline constexpr std::uint64_t kTrackHeaderSize = 32;
inline constexpr std::uint64_t kChecksumOffsetWord = 8;
inline constexpr std::uint64_t kMagicOffsetWord = 20;
inline constexpr std::uint64_t kNextOffsetWord = 24;
inline constexpr std::uint64_t kChecksumSize = 4;
// A track file holds at least its header and its checksum.
inline constexpr std::uint64_t kMinTrackFileSize = kTrackHeaderSize + kChecksumSize;
