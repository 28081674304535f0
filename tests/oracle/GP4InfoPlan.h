// The GP4info block write built in memory: the oracle the fuzzers, tests and
// benchmarks compare the streamed write (WriteGP4Info, EditGP4InfoFile) with.
// It takes the same decision (DecideGP4InfoWrite) and builds the whole new
// file in one buffer.
#pragma once

#include "core/base/NameValueList.h"
#include "core/base/Refusal.h"
#include "core/file/FileIO.h"

#include <cstdint>
#include <span>

// The track file with everything from position on replaced by the block for
// list and a new checksum, and with a byte 0x00 before the block when
// zeroBefore is set. The header word at byte 8 is set to the new size - 4, the
// position of the checksum, when it lies before position.
fileio::Bytes BuildGP4InfoFile(std::span<const std::uint8_t> file, std::uint64_t position,
                               const NameValueList& list, bool zeroBefore = false);

// A write of the block: the new track file and where its block starts.
struct GP4InfoWritePlan {
    fileio::Bytes file;
    std::uint64_t position = 0;
};
// The track file with its block rewritten from list, or the refusal why
// there is none (naming no file; its Fault() when the bytes cannot be a track
// file). readAt is where the read the list came from found the block, 0 when
// it found none. Refused: a list the block cannot store; bytes that cannot be
// a track file; a block that is no longer at readAt (or one where the read
// found none); a block that was read only in part; a block in which a section
// the header places starts; a file that would grow beyond 2 GiB; a new file
// that would be no track file. So the new file is a track file again. A new
// block takes the checksum's place, after a byte 0x00 when the byte before
// that place is not one, so that the reader finds it again.
Refusable<GP4InfoWritePlan> PlanGP4InfoWrite(std::span<const std::uint8_t> file,
                                             std::uint64_t readAt, const NameValueList& list);
