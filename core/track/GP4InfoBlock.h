// The GP4info block: a short list of named text values that a track file may
// carry just before its trailing checksum.
//
//   block start - 1   0x00, by which the reader finds the block
//   block start       the marker "#GP4INFO|"
//                     per entry: name '|' value '|'
//   size - 5          the end mark '#'
//   size - 4          the trailing checksum
//
// The format has no escapes: a '|' or '#' inside a name or value would end a
// field when read back and shift or cut every later entry, so such lists are
// refused before anything is written. For the same reason a block read from a
// file that does not split into whole pairs is never written back.
#pragma once

#include "core/base/NameValueList.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackRewrite.h"
#include "core/track/TrackShape.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

inline constexpr std::string_view kGP4InfoMarker = "#GP4INFO|";
// The marker, the end mark and the checksum: the block start lies at least
// this far before the end of the file.
inline constexpr std::uint64_t kGP4InfoMinTail = 9 + 1 + 4;

struct GP4InfoBlock {
    std::uint64_t position = 0; // of the marker's '#'
    NameValueList entries;      // "name=value", in block order
    // The bytes between the marker and the end mark split into whole name and
    // value pairs, as WriteGP4Info writes them. When they do not (a '#' or a
    // field without its pair inside), entries holds only what the reader
    // could pair up, and a rewrite from it would lose the rest.
    bool whole = true;
};

// The block at the end of a track file's bytes, or nothing when there is none.
// The file must end in '#' and four checksum bytes; looking back from there,
// the first byte 0x00 followed by '#' gives the block start, which counts only
// when the marker "#GP4INFO|" stands there, at least kGP4InfoMinTail bytes
// before the end. Fields end at '|' or '#', the first '#' ends the block, and
// the fields pair up as name and value; the last entry formed (the empty field
// before the end mark, in a block as WriteGP4Info writes it) is not an entry.
// Takes memory for the entries' text and one offset each.
std::optional<GP4InfoBlock> FindGP4InfoBlock(std::span<const std::uint8_t> file);

// FindGP4InfoBlock of a file of size bytes read through read, reading only
// what it needs: the end mark, then backwards from the end in pieces of
// bufferSize bytes to the block start, then the block's bytes.
std::optional<GP4InfoBlock> FindGP4InfoBlockAtEnd(std::uint64_t size, const ReadTrackBytes& read,
                                                  std::size_t bufferSize = kRewriteBufferSize);

// No '|' and no '#'.
bool IsStorableGP4InfoText(std::string_view text);
// The index of the first entry whose name or value holds '|' or '#', or -1.
long FirstUnstorableEntry(const NameValueList& list);

// The block for list, marker to end mark (no checksum). Each entry i is
// written as Names(i), '|', Values(Names(i)), '|', in time linear in the
// list's size.
std::string FormatGP4InfoBlock(const NameValueList& list);
// Its size in bytes, found without building it.
std::uint64_t GP4InfoBlockSize(const NameValueList& list);
// Deletes every entry named by remove, then sets each pair of set as
// NameValueList::SetValue does. Gives back whether the list changed.
bool EditGP4InfoList(NameValueList& list, const std::vector<std::string>& remove,
                     const std::vector<std::pair<std::string, std::string>>& set);

// The whole decision of a block write, taken from the file's head (its first
// 32 bytes), its size, its block (findBlock, asked at most once) and the byte
// at a position (byteAt, asked at most once, for the byte before the
// checksum): the streamed write and the tests' in-memory plan both ask it,
// so that they refuse the same files and place the block alike. The new file is the
// old one's bytes [0, position), a byte 0x00 when zeroBefore, the block, the
// checksum, with the word at 8 set to newSize - 4.
struct GP4InfoWriteLayout {
    std::uint64_t position = 0;
    bool zeroBefore = false;
    std::uint64_t newSize = 0;
    std::vector<std::uint32_t> firsts; // NameValueList::FirstNamesakes of the list
};
Refusable<GP4InfoWriteLayout>
DecideGP4InfoWrite(std::span<const std::uint8_t> head, std::uint64_t size,
                   const std::function<std::optional<GP4InfoBlock>()>& findBlock,
                   const std::function<std::uint8_t(std::uint64_t pos)>& byteAt,
                   std::uint64_t readAt, const NameValueList& list);

// The refusal of a block write whose result would not be a track file (fault:
// what FindTrackFault finds in the new file's header and size).
std::string GP4InfoNoTrackFileText(const TrackFault& fault);

// The block of the track file at path, which is only read; nothing when the
// file does not exist or holds no block. A file larger than 2 GiB is refused
// by its size before it is read.
Refusable<std::optional<GP4InfoBlock>> LoadGP4InfoBlock(const std::string& trackPath);

// A locked track file as a block write reads it: its size, its head, and
// readers. Made by ReadGP4InfoTrack.
struct GP4InfoTrack {
    std::span<const std::uint8_t> Head() const { return {head, headSize}; }
    ReadTrackBytes Reader() const;
    std::uint8_t ByteAt(std::uint64_t pos) const;

    fileio::LockedTrack& locked;
    std::uint64_t size;
    std::uint8_t head[kTrackHeaderSize] = {};
    std::size_t headSize = 0;
};

// The locked track's size and head; a file larger than 2 GiB is refused
// before anything is read.
Refusable<GP4InfoTrack> ReadGP4InfoTrack(fileio::LockedTrack& track);

// Decides the write of list's block into the locked file (DecideGP4InfoWrite)
// and streams it: the old head, the block, the new checksum. The new block's
// position, or the refusal (naming no file) with nothing written.
Refusable<std::uint64_t> StreamGP4InfoWrite(const GP4InfoTrack& track,
                                            const std::optional<GP4InfoBlock>& block,
                                            std::uint64_t readAt, const NameValueList& list);
