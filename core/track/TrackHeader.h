// The words of a track file's header that the program uses, and the size of
// its trailing checksum:
//
//   byte 8   checksum offset  file size - 4, where the trailing checksum sits
//   byte 20  magic offset     the stored record's tag, counted from byte 32
//   byte 24  next offset      the section after the record, counted from byte 32
//
// The words are decoded here and nowhere else; ReadTrackHeader (TrackShape.h)
// gives them only for bytes that can be a track file.
#pragma once

#include "core/file/FileIO.h"

#include <cstdint>
#include <span>

inline constexpr std::uint64_t kTrackHeaderSize = 32;
inline constexpr std::uint64_t kChecksumOffsetWord = 8;
inline constexpr std::uint64_t kMagicOffsetWord = 20;
inline constexpr std::uint64_t kNextOffsetWord = 24;
inline constexpr std::uint64_t kChecksumSize = 4;
// A track file holds at least its header and its checksum.
inline constexpr std::uint64_t kMinTrackFileSize = kTrackHeaderSize + kChecksumSize;

// The header's words as stored.
struct TrackHeader {
    std::uint32_t checksumOffset = 0;
    std::uint32_t magicOffset = 0;
    std::uint32_t nextOffset = 0;

    // Where the sections start, counted from the file's first byte.
    std::uint64_t MagicSection() const { return std::uint64_t{magicOffset} + kTrackHeaderSize; }
    std::uint64_t NextSection() const { return std::uint64_t{nextOffset} + kTrackHeaderSize; }
};

// The words of a header's 32 bytes, unchecked.
inline TrackHeader DecodeTrackHeader(std::span<const std::uint8_t, kTrackHeaderSize> head) {
    return {fileio::LoadU32(head.data() + kChecksumOffsetWord),
            fileio::LoadU32(head.data() + kMagicOffsetWord),
            fileio::LoadU32(head.data() + kNextOffsetWord)};
}
