#include "core/track/TrackCheck.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/track/TrackRewrite.h"

#include <algorithm>
#include <cassert>
#include <functional>

#include <limits>

namespace {

// What a check finds from the file's size, its head (the first 32 bytes, or
// all of a shorter file), its last four bytes and the checksum of the rest
// (asked only of a file long enough to have one): one rule for the check in
// memory and the check read in pieces.
TrackCheckResult CheckFromParts(std::uint64_t size, std::span<const std::uint8_t> head,
                                const std::function<void(std::uint8_t* end)>& readEnd,
                                const std::function<TrackChecksum()>& computed) {
    TrackCheckResult r;
    r.size = size;
    r.fault = FindTrackFault(head, size);
    if (!r.LongEnough())
        return r;
    std::uint8_t end[kChecksumSize];
    readEnd(end);
    r.stored.byteSum = fileio::LoadU16(end);
    r.stored.rotatingSum = fileio::LoadU16(end + 2);
    r.computed = computed();
    r.sizeWord = DecodeTrackHeader(head.first<kTrackHeaderSize>()).checksumOffset;
    r.expectedSizeWord = r.size - kChecksumSize;
    return r;
}

// The word at 8 for a file of size bytes, which is a track file of at most
// 4 GiB (refused before).
std::uint32_t RepairedSizeWord(std::uint64_t size) {
    assert(size >= kMinTrackFileSize && size - kChecksumSize <= 0xFFFFFFFFu);
    return static_cast<std::uint32_t>(size - kChecksumSize);
}

// Reads the file's head into head (at most 32 bytes); gives its length.
std::size_t ReadHead(std::uint64_t size, const ReadTrackBytes& read,
                     std::uint8_t (&head)[kTrackHeaderSize]) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
    if (n > 0)
        read(0, head, n);
    return n;
}

// The check of a file of size bytes read through read, in pieces.
TrackCheckResult CheckInPieces(std::uint64_t size, const ReadTrackBytes& read) {
    std::uint8_t head[kTrackHeaderSize];
    const std::size_t headSize = ReadHead(size, read, head);
    return CheckFromParts(
        size, std::span<const std::uint8_t>(head, headSize),
        [&](std::uint8_t* end) { read(size - kChecksumSize, end, kChecksumSize); },
        [&] { return StreamChecksum(size, read); });
}

} // namespace

Refusable<TrackCheckResult> CheckTrackFile(const std::string& path) {
    fileio::BinaryFile file(path, fileio::Access::ReadOnly);
    const std::uint64_t size = file.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::Track, path))
        return std::move(*tooLarge);
    const TrackCheckResult r = CheckInPieces(
        size, [&](std::uint64_t pos, void* out, std::size_t n) { file.ReadAt(pos, out, n); });
    file.Close();
    return r;
}

Refusable<TrackCheckResult> RepairTrackFile(const std::string& path) {
    fileio::LockedTrack locked(path);
    const std::uint64_t size = locked.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::Track, path))
        return std::move(*tooLarge);
    // Everything but the checksum of the old file's bytes, which is computed
    // while the repaired file is written, in the same pass.
    std::uint8_t head[kTrackHeaderSize];
    const std::size_t headSize = ReadHead(
        size, [&](std::uint64_t pos, void* out, std::size_t n) { locked.ReadAt(pos, out, n); },
        head);
    TrackCheckResult before = CheckFromParts(
        size, std::span<const std::uint8_t>(head, headSize),
        [&](std::uint8_t* end) { locked.ReadAt(size - kChecksumSize, end, kChecksumSize); },
        [] { return TrackChecksum{}; });
    if (before.fault)
        return TrackRefusal(*before.fault, path);
    // One pass: the repaired file is written while the old one's checksum is
    // computed, and put in place only when something was wrong.
    TrackRewritePlan plan;
    plan.words = {{kChecksumOffsetWord, RepairedSizeWord(size)}};
    plan.pieces = {{0, size - kChecksumSize, {}}};
    StreamTrackRewrite(locked, plan, [&](const TrackChecksum& asRead) {
        before.computed = asRead;
        return !before.AllRight();
    });
    return before;
}
