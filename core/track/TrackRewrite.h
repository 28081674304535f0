// The one way a track file is rewritten: streamed from the old file to a
// temporary beside it through a few fixed buffers, in one pass, the checksum
// computed from the bytes as they are written (on a thread of its own,
// ChecksumPipeline.h) and appended at the end, then renamed over the old file
// under its lock (fileio::LockedTrack). Memory does not grow with the file's
// size.
#pragma once

#include "core/file/FileReplace.h"
#include "core/track/TrackFile.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// A piece of the new file: length bytes of the old file from from, or the
// bytes given.
struct TrackPiece {
    std::uint64_t from = 0;
    std::uint64_t length = 0;
    std::span<const std::uint8_t> bytes; // used when length is 0
};

// The size of each buffer the old file passes through (ChecksumPipeline
// keeps four).
inline constexpr std::size_t kRewriteBufferSize = 256u << 10;

struct TrackRewritePlan {
    std::vector<TrackPiece> pieces; // everything before the new checksum
    // Words set in the new file as it passes: position, value.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> words;
    std::size_t bufferSize = kRewriteBufferSize;
};

// The rewrite of an insertion decided by DecideInsertion: the old head, the
// record (which must outlive the plan), the old tail, the header words.
TrackRewritePlan InsertionRewrite(const InsertionLayout& layout,
                                  std::span<const std::uint8_t> taggedRecord);

// Writes the plan's pieces, the words set, then the checksum of all of it,
// and replaces the track file with the result. With keep, the checksum of
// the old file's pieces as read (before any word is set) is handed to keep
// once all is written, and the file is replaced only when keep says so
// (check --fix reads and rewrites in one pass). True when replaced.
bool StreamTrackRewrite(fileio::LockedTrack& track, const TrackRewritePlan& plan,
                        const std::function<bool(const TrackChecksum& asRead)>& keep = {});

// Reads n bytes of a file at pos into out.
using ReadTrackBytes = std::function<void(std::uint64_t pos, void* out, std::size_t n)>;
// The checksum of a file's bytes but the last four, read in pieces, the
// chain running beside the reads; size is the file's size.
TrackChecksum StreamChecksum(std::uint64_t size, const ReadTrackBytes& read);
