// Track files: the trailing checksum and where an insertion places a magic
// record (the header words are in TrackHeader.h).
//
// The last four bytes of a track file are two little-endian words computed
// over everything before them: the byte sum, then the rotating sum.
#pragma once

#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/track/TrackHeader.h"
#include "core/track/TrackShape.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

struct TrackChecksum {
    std::uint16_t byteSum = 0;
    std::uint16_t rotatingSum = 0;
};

// The whole decision of an insertion, taken from the file's size, its header
// and the four bytes where a stored record's tag would be: the streamed
// insertion and the tests' in-memory plan both ask it, so that they refuse the same files
// and place the record alike. The new file is the old one's bytes
// [0, headEnd), the record, the old bytes [tailStart, size - 4), then the
// checksum, with the words at 8, 20 and 24 set. Refused: the bytes cannot be a
// track file (its Fault(), see TrackShape.h), a stored record whose next
// section does not start after it, or a file that would grow beyond what the
// header can address (the refusals name no file).
struct InsertionLayout {
    std::uint64_t size = 0, newSize = 0;
    std::uint64_t offset = 0; // where the record goes, counted from byte 32
    std::uint64_t headEnd = 0, tailStart = 0, recordSize = 0;
    bool replaced = false;
};
// Whether the four bytes at pos are the record tag; asked at most once, and
// only for four bytes that lie before the file's checksum.
using TagAt = std::function<bool(std::uint64_t pos)>;
// head: the file's first 32 bytes (all of it when it is shorter).
Refusable<InsertionLayout> DecideInsertion(std::span<const std::uint8_t> head, std::uint64_t size,
                                           const TagAt& tagAt, std::uint64_t taggedRecordSize);

// The checksum computed as the bytes pass: Add() every byte of the file but
// the last four, in order, in pieces of any size. (A file of exactly four
// bytes has byte sum 0 and, as rotating sum, its first byte; no command
// writes one.)
struct ChecksumStream {
    std::uint16_t byteSum = 0;
    std::uint16_t rotatingSum = 0;
    void Add(std::span<const std::uint8_t> bytes);
    // a.Add(bytes) and b.Add(bytes) in one loop: two chains side by side take
    // the time of one.
    static void AddToBoth(ChecksumStream& a, ChecksumStream& b,
                          std::span<const std::uint8_t> bytes);
};

// The backup copy's path: the last extension replaced by ".bak".
std::string BackupPathFor(const std::string& trackPath);
