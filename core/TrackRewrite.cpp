/*
 * Writes a new track file from pieces of the old one and new bytes, setting the header words and
 * computing the fresh checksum as the bytes pass. InsertionRewrite turns an InsertionLayout into
 * three pieces and three words. StreamTrackRewrite copies the pieces through one buffer into the
 * locked track's temporary and appends the checksum. It commits only when there is no keep check
 * or the check accepts the sum of the old bytes as they were read. StreamChecksum sums a file's
 * bytes before its last four through a reader.
 */
#include "TrackRewrite.h"

#include "FileIO.h"
#include "IoError.h"
#include "TrackFile.h"

#include <algorithm>

namespace {

// Sets the words that fall inside [at, at + n) of the new file.
void SetWords(const TrackRewritePlan& plan, std::uint64_t at, std::uint8_t* data, std::size_t n) {
    // A word may straddle two buffers, and each buffer writes only its own bytes of it, low byte
    // first. For a word at 8 and buffers [0, 10) and [10, 20), the first writes bytes 8 and 9 and
    // the second writes 10 and 11.
    for (const auto& [pos, value] : plan.words)
        for (std::size_t i = 0; i < 4; ++i)
            if (pos + i >= at && pos + i < at + n)
                data[pos + i - at] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

TrackRewritePlan InsertionRewrite(const InsertionLayout& l,
                                  std::span<const std::uint8_t> taggedRecord) {
    TrackRewritePlan plan;
    // A piece of length 0 carries new bytes, and the others copy old bytes. The tail stops before
    // the old file's last four bytes, so the old checksum is never copied.
    plan.pieces = {{0, l.headEnd, {}},
                   {0, 0, taggedRecord},
                   {l.tailStart, l.size - kChecksumSize - l.tailStart, {}}};
    // For a new file of 1200 bytes and a record of 100 bytes at offset 40, the words become 1196,
    // 40 and 140.
    plan.words = {{kChecksumOffsetWord, static_cast<std::uint32_t>(l.newSize - kChecksumSize)},
                  {kMagicOffsetWord, static_cast<std::uint32_t>(l.offset)},
                  {kNextOffsetWord, static_cast<std::uint32_t>(l.offset + l.recordSize)}};
    return plan;
}

bool StreamTrackRewrite(fileio::LockedTrack& track, const TrackRewritePlan& plan,
                        const std::function<bool(const TrackChecksum& asRead)>& keep) {
    std::unique_ptr<fileio::TempFile> temp = track.BeginRewrite();
    // At least one byte, so that a zero bufferSize cannot leave n at 0 and the loops below without
    // progress.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(plan.bufferSize, 1));
    ChecksumStream sum, asRead;
    std::uint64_t at = 0; // position in the new file
    auto emit = [&](std::uint8_t* data, std::size_t n, bool old) {
        const std::span bytes(data, n);
        // Past byte 32 of the new file old bytes are only copied, so both sums take them in one
        // loop. Before that, SetWords may change them.
        if (keep && old && at >= kTrackHeaderSize) {
            ChecksumStream::AddToBoth(asRead, sum, bytes);
        } else {
            // asRead takes the old bytes before SetWords overwrites the header words in them.
            if (keep && old)
                asRead.Add(bytes);
            SetWords(plan, at, data, n);
            sum.Add(bytes);
        }
        temp->Write(data, n);
        at += n;
    };
    for (const TrackPiece& piece : plan.pieces) {
        if (piece.length == 0) {
            // New bytes pass through the buffer too, so that words set in
            // them are set in a copy.
            for (std::size_t done = 0; done < piece.bytes.size();) {
                const std::size_t n = std::min(buffer.size(), piece.bytes.size() - done);
                std::copy_n(piece.bytes.data() + done, n, buffer.data());
                emit(buffer.data(), n, false);
                done += n;
            }
            continue;
        }
        for (std::uint64_t done = 0; done < piece.length;) {
            const std::size_t n = static_cast<std::size_t>(
                std::min<std::uint64_t>(buffer.size(), piece.length - done));
            track.ReadAt(piece.from + done, buffer.data(), n);
            emit(buffer.data(), n, true);
            done += n;
        }
    }
    // The checksum goes after every piece: the byte sum, then the rotating sum, each as a 16-bit
    // word.
    std::uint8_t tail[kChecksumSize];
    fileio::StoreU16(tail, sum.byteSum);
    fileio::StoreU16(tail + 2, sum.rotatingSum);
    temp->Write(tail, sizeof tail);
    // keep sees the sum only after the whole file has been written, so a refusal throws away a
    // complete temporary.
    if (keep && !keep(TrackChecksum{asRead.byteSum, asRead.rotatingSum}))
        return false; // the temporary goes with its object, never synced
    track.CommitRewrite(*temp);
    return true;
}

TrackChecksum StreamChecksum(std::uint64_t size, const ReadTrackBytes& read) {
    std::vector<std::uint8_t> buffer(kRewriteBufferSize);
    ChecksumStream sum;
    // Sizes below four give end 0, so nothing is read and both sums stay 0. A size of exactly 4
    // also reads nothing.
    const std::uint64_t end = size < kChecksumSize ? 0 : size - kChecksumSize;
    for (std::uint64_t done = 0; done < end;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), end - done));
        read(done, buffer.data(), n);
        sum.Add(std::span(buffer.data(), n));
        done += n;
    }
    return {sum.byteSum, sum.rotatingSum};
}
