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

namespace {

// One byte into both sums: the byte sum adds it; the rotating sum is rotated
// left by three bits, then adds it. Every checksum loop is this step.
inline void AddByte(std::uint16_t& byteSum, std::uint16_t& rotatingSum, std::uint8_t c) {
    byteSum = static_cast<std::uint16_t>(byteSum + c);
    rotatingSum = static_cast<std::uint16_t>(Rol16(rotatingSum, 3) + c);
}

} // namespace

Refusable<InsertionLayout> DecideInsertion(std::span<const std::uint8_t> head, std::uint64_t size,
                                           const TagAt& tagAt, std::uint64_t taggedRecordSize) {
    const Refusable<TrackHeader> header = ReadTrackHeader(head, size);
    if (!header)
        return header.refusal();
    // From here on the next section starts no later than the checksum, and so
    // does the magic section unless it places nothing.
    const std::uint64_t magic = header->magicOffset;
    const std::uint64_t next = header->nextOffset;
    const std::uint64_t tailStart = header->NextSection();

    // A stored record sits at the magic offset when its tag is there.
    const std::uint64_t at = header->MagicSection();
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
    // From zero, the first byte gives both sums itself.
    std::uint16_t b = byteSum, rot = rotatingSum;
    for (std::uint8_t c : bytes)
        AddByte(b, rot, c);
    byteSum = b;
    rotatingSum = rot;
}

void ChecksumStream::AddToBoth(ChecksumStream& a, ChecksumStream& b,
                               std::span<const std::uint8_t> bytes) {
    std::uint16_t ab = a.byteSum, ar = a.rotatingSum, bb = b.byteSum, br = b.rotatingSum;
    for (std::uint8_t c : bytes) {
        AddByte(ab, ar, c);
        AddByte(bb, br, c);
    }
    a.byteSum = ab;
    a.rotatingSum = ar;
    b.byteSum = bb;
    b.rotatingSum = br;
}
