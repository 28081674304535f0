// Whether a file can be a track file at all, decided once where its bytes
// enter: every command that writes a track file asks this before it looks at
// anything else, so that nothing but a track file is ever rewritten.
//
// A track file holds its 32-byte header and its 4-byte checksum, and the
// sections that the header words at 20 and 24 place (their offsets count from
// byte 32) start no later than the checksum, or, for the magic offset, at or
// past the end of the file, where it places nothing. Past that, every offset
// read from the header may be used after that one test.
//
// The size limits are the format's own: the header's words address 4 GiB, and
// the GP4info block's position is a signed 32-bit number. A larger file is
// refused by its size before it is read.
#pragma once

#include "core/base/Refusal.h"
#include "core/base/TrackFault.h"
#include "core/file/FileIO.h"
#include "core/track/TrackHeader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

// The largest file each kind of command takes.
enum class FileLimit {
    Track,   // 4 GiB: the header's words
    GP4Info, // 2 GiB: the GP4info block's position
};
std::uint64_t LimitInBytes(FileLimit limit);

// A magic offset at or past the end of the file is how a track file without a
// stored record may say so: that section is nothing, and never a fault.
bool MagicOffsetPointsAtNothing(std::uint64_t section, std::uint64_t fileSize);

// Nothing when the bytes can be a track file.
std::optional<TrackFault> FindTrackFault(std::span<const std::uint8_t> file);
// The same rule from the file's size and its first bytes alone (the 32-byte
// header, or the whole file when it is shorter): what a streamed command
// reads before it reads anything else.
std::optional<TrackFault> FindTrackFault(std::span<const std::uint8_t> head, std::uint64_t size);

// The header of a file of size bytes that begins with head (the 32-byte
// header, or the whole file when it is shorter), once FindTrackFault finds
// nothing; else TrackRefusal(fault), naming no file.
Refusable<TrackHeader> ReadTrackHeader(std::span<const std::uint8_t> head, std::uint64_t size);

// The first section that header places (the magic section only when it
// places something in a file of size bytes) starting after limit: its header
// word (20 or 24) and its start. Nothing when none does.
struct PlacedSection {
    int word = 0;
    std::uint64_t start = 0;
};
std::optional<PlacedSection> SectionStartingAfter(const TrackHeader& header, std::uint64_t size,
                                                  std::uint64_t limit);

// The message of a writing command that refuses the file at path.
std::string TrackFaultText(const TrackFault& fault, const std::string& path);
// The refusal of a file that cannot be a track file: its message is
// TrackFaultText about the file named by then, its Fault() is fault.
Refusal TrackRefusal(const TrackFault& fault, std::string path = {});
// The short verdict printed by a check of the file: "not a track file (...)".
std::string TrackFaultVerdict(const TrackFault& fault);

// The refusal of a file of size bytes that is larger than limit, about path
// (which its message names); nothing when it is within the limit.
std::optional<Refusal> FileSizeRefusal(std::uint64_t size, FileLimit limit,
                                       const std::string& path);
