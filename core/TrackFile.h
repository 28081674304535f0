// Track files: the header words the program uses, the trailing checksum, and
// the insertion of a magic record.
//
//   byte 8   checksum offset  file size - 4, where the trailing checksum sits
//   byte 20  magic offset     the stored record's tag, counted from byte 32
//   byte 24  next offset      the section after the record, counted from byte 32
//
// The last four bytes of a track file are two little-endian words computed
// over everything before them: the byte sum, then the rotating sum.
#pragma once

#include "FileIO.h"
#include "Refusal.h"
#include "TrackShape.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

inline constexpr std::uint64_t kTrackHeaderSize = 32;
inline constexpr std::uint64_t kChecksumOffsetWord = 8;
inline constexpr std::uint64_t kMagicOffsetWord = 20;
inline constexpr std::uint64_t kNextOffsetWord = 24;
inline constexpr std::uint64_t kChecksumSize = 4;

struct TrackChecksum {
    std::uint16_t byteSum = 0;
    std::uint16_t rotatingSum = 0;
};

// The checksum of a whole track file's bytes: computed over all but the last
// four. A file of exactly four bytes has byte sum 0 and, as rotating sum, its
// first byte. Needs at least four bytes.
TrackChecksum ComputeChecksum(std::span<const std::uint8_t> file);
// Writes ComputeChecksum(file) into the last four bytes. Needs at least four.
void StoreChecksum(std::span<std::uint8_t> file);
// The trailing checksum matches the bytes before it.
bool ChecksumIsRight(std::span<const std::uint8_t> file);

// Recomputes and rewrites the trailing checksum in place. False when the file
// is shorter than four bytes or a file operation failed.
bool UpdateChecksum(const std::string& trackPath);

// The track file with a record (tag included) put in place of its stored one,
// or before its next section when it holds none; header words at 8, 20 and 24
// and the checksum repaired.
struct InsertionPlan {
    fileio::Bytes file;   // the complete new track file
    std::uint64_t offset; // where the record went, counted from byte 32
    bool replaced;        // a stored record was replaced
};
// Either the plan, or the refusal why there is none (naming no file): the
// bytes cannot be a track file (its Fault(), see TrackShape.h), a stored
// record whose next section does not start after it, or a file that would
// grow beyond what the header can address.
Refusable<InsertionPlan> PlanInsertion(std::span<const std::uint8_t> track,
                                       std::span<const std::uint8_t> taggedRecord);

// The whole decision of an insertion, taken from the file's size, its header
// and the four bytes where a stored record's tag would be: the in-memory plan
// and the streamed insertion both ask it, so that they refuse the same files
// and place the record alike. The new file is the old one's bytes
// [0, headEnd), the record, the old bytes [tailStart, size - 4), then the
// checksum, with the words at 8, 20 and 24 set. Refused as PlanInsertion is.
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
// the last four, in order, in pieces of any size. The same result as
// ComputeChecksum for files of five bytes or more.
struct ChecksumStream {
    std::uint16_t byteSum = 0;
    std::uint16_t rotatingSum = 0;
    void Add(std::span<const std::uint8_t> bytes);
    // a.Add(bytes) and b.Add(bytes) in one loop: two chains side by side take
    // the time of one.
    static void AddToBoth(ChecksumStream& a, ChecksumStream& b,
                          std::span<const std::uint8_t> bytes);
};

// The whole insertion of a magic text file into a track file, reporting to the
// user through Ui(): "File not found!", the compiler's refusal, a file that
// cannot be a track file, a damaged header, a backup that failed, "Done.".
// Gives back whether a record was inserted. I/O errors, and a track file
// larger than 4 GiB, are raised; the track file is then unchanged. The track
// is streamed (TrackRewrite.h): only its header and a possible tag are read
// before the rewrite, and memory does not grow with its size.
bool InsertMagicData(const std::string& magicTextPath, const std::string& trackPath);

// The backup copy's path: the last extension replaced by ".bak".
std::string BackupPathFor(const std::string& trackPath);
