#include "core/track/TrackFile.h"

#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/PathRules.h"
#include "core/base/Rol16.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackShape.h"

#include <algorithm>
#include <cstring>
#include <limits>

using fileio::LoadU32;
using fileio::StoreU16;

TrackChecksum ComputeChecksum(std::span<const std::uint8_t> file) {
    TrackChecksum sum;
    if (file.size() < kChecksumSize)
        return sum;
    const std::size_t m = file.size() - kChecksumSize;
    // The rotating sum starts from byte 0 even when that byte is part of the
    // checksum itself (a four-byte file).
    std::uint16_t byteSum = 0;
    std::uint16_t rot = file[0];
    if (m >= 1)
        byteSum = file[0];
    for (std::size_t i = 1; i < m; ++i) {
        byteSum = static_cast<std::uint16_t>(byteSum + file[i]);
        rot = static_cast<std::uint16_t>(Rol16(rot, 3) + file[i]);
    }
    sum.byteSum = byteSum;
    sum.rotatingSum = rot;
    return sum;
}

void StoreChecksum(std::span<std::uint8_t> file) {
    TrackChecksum sum = ComputeChecksum(file);
    std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    StoreU16(end, sum.byteSum);
    StoreU16(end + 2, sum.rotatingSum);
}

bool ChecksumIsRight(std::span<const std::uint8_t> file) {
    if (file.size() < kChecksumSize)
        return false;
    TrackChecksum sum = ComputeChecksum(file);
    const std::uint8_t* end = file.data() + file.size() - kChecksumSize;
    return fileio::LoadU16(end) == sum.byteSum && fileio::LoadU16(end + 2) == sum.rotatingSum;
}

Refusable<InsertionLayout> DecideInsertion(std::span<const std::uint8_t> head, std::uint64_t size,
                                           const TagAt& tagAt, std::uint64_t taggedRecordSize) {
    if (const std::optional<TrackFault> fault = FindTrackFault(head, size))
        return TrackRefusal(*fault);
    // From here on the next section starts no later than the checksum, and so
    // does the magic section unless it places nothing.
    const std::uint64_t magic = LoadU32(head.data() + kMagicOffsetWord);
    const std::uint64_t next = LoadU32(head.data() + kNextOffsetWord);
    const std::uint64_t tailStart = next + kTrackHeaderSize;

    // A stored record sits at the magic offset when its tag is there.
    const std::uint64_t at = magic + kTrackHeaderSize;
    const bool stored = !MagicOffsetPointsAtNothing(at, size) && tagAt(at);
    if (stored && next <= magic)
        return Refusal(msg::kNextBeforeMagic);

    InsertionLayout layout;
    layout.size = size;
    layout.offset = stored ? magic : next;
    layout.replaced = stored;
    layout.headEnd = layout.offset + kTrackHeaderSize;
    layout.tailStart = tailStart;
    layout.recordSize = taggedRecordSize;
    layout.newSize = layout.headEnd + taggedRecordSize + (size - tailStart);
    if (layout.newSize > std::numeric_limits<std::uint32_t>::max())
        return Refusal(msg::kTrackTooLarge);
    return layout;
}

std::string BackupPathFor(const std::string& trackPath) {
    return paths::ChangeFileExt(trackPath, ".bak");
}

void ChecksumStream::Add(std::span<const std::uint8_t> bytes) {
    // From zero, the first byte gives both sums itself, as ComputeChecksum
    // starts them.
    std::uint16_t b = byteSum, rot = rotatingSum;
    for (std::uint8_t c : bytes) {
        b = static_cast<std::uint16_t>(b + c);
        rot = static_cast<std::uint16_t>(Rol16(rot, 3) + c);
    }
    byteSum = b;
    rotatingSum = rot;
}

void ChecksumStream::AddToBoth(ChecksumStream& a, ChecksumStream& b,
                               std::span<const std::uint8_t> bytes) {
    std::uint16_t ab = a.byteSum, ar = a.rotatingSum, bb = b.byteSum, br = b.rotatingSum;
    for (std::uint8_t c : bytes) {
        ab = static_cast<std::uint16_t>(ab + c);
        ar = static_cast<std::uint16_t>(Rol16(ar, 3) + c);
        bb = static_cast<std::uint16_t>(bb + c);
        br = static_cast<std::uint16_t>(Rol16(br, 3) + c);
    }
    a.byteSum = ab;
    a.rotatingSum = ar;
    b.byteSum = bb;
    b.rotatingSum = br;
}
