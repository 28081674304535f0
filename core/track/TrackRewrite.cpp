#include "core/track/TrackRewrite.h"

#include "core/base/IoError.h"
#include "core/file/FileIO.h"
#include "core/track/ChecksumPipeline.h"
#include "core/track/TrackFile.h"

#include <algorithm>

namespace {

// Sets the words that fall inside [at, at + n) of the new file.
void SetWords(const TrackRewritePlan& plan, std::uint64_t at, std::uint8_t* data, std::size_t n) {
    for (const auto& [pos, value] : plan.words)
        for (std::size_t i = 0; i < 4; ++i)
            if (pos + i >= at && pos + i < at + n)
                data[pos + i - at] = static_cast<std::uint8_t>(value >> (8 * i));
}

bool SetsWordsIn(const TrackRewritePlan& plan, std::uint64_t at, std::size_t n) {
    return std::any_of(plan.words.begin(), plan.words.end(), [&](const auto& word) {
        return word.first < at + n && word.first + 4 > at;
    });
}

} // namespace

TrackRewritePlan InsertionRewrite(const InsertionLayout& l,
                                  std::span<const std::uint8_t> taggedRecord) {
    TrackRewritePlan plan;
    plan.pieces = {{0, l.headEnd, {}},
                   {0, 0, taggedRecord},
                   {l.tailStart, l.size - kChecksumSize - l.tailStart, {}}};
    plan.words = {{kChecksumOffsetWord, static_cast<std::uint32_t>(l.newSize - kChecksumSize)},
                  {kMagicOffsetWord, static_cast<std::uint32_t>(l.offset)},
                  {kNextOffsetWord, static_cast<std::uint32_t>(l.offset + l.recordSize)}};
    return plan;
}

bool StreamTrackRewrite(fileio::LockedTrack& track, const TrackRewritePlan& plan,
                        const std::function<bool(const TrackChecksum& asRead)>& keep) {
    std::unique_ptr<fileio::TempFile> temp = track.BeginRewrite();
    // The checksums are added on a thread of their own while the next
    // piece is read and this one written.
    ChecksumPipeline sums(plan.bufferSize);
    const std::size_t bufferSize = sums.BufferSize();
    std::uint64_t at = 0; // position in the new file
    // Hands over n bytes of buffer, at at in the new file, after setting the
    // plan's words in them; old bytes go into the as-read sum too, as they
    // were before any word was set.
    auto emit = [&](std::uint8_t* buffer, std::size_t n, bool old) {
        const bool asRead = keep && old;
        if (SetsWordsIn(plan, at, n)) {
            if (asRead) {
                std::uint8_t* copy = sums.Acquire();
                std::copy_n(buffer, n, copy);
                sums.Hand(copy, n, ChecksumPipeline::kAsRead);
            }
            SetWords(plan, at, buffer, n);
            sums.Hand(buffer, n, ChecksumPipeline::kNew);
        } else {
            sums.Hand(buffer, n, asRead ? ChecksumPipeline::kBoth : ChecksumPipeline::kNew);
        }
        temp->Write(buffer, n);
        at += n;
    };
    // Pieces are cut so that the header words fall into short pieces of
    // their own: the copy of bytes as read that a word changes stays small.
    auto pieceSize = [&](std::uint64_t left) {
        const std::uint64_t n = std::min<std::uint64_t>(bufferSize, left);
        return static_cast<std::size_t>(
            at < kTrackHeaderSize ? std::min<std::uint64_t>(n, kTrackHeaderSize - at) : n);
    };
    for (const TrackPiece& piece : plan.pieces) {
        if (piece.length == 0) {
            // New bytes pass through a buffer too, so that words set in them
            // are set in a copy.
            for (std::size_t done = 0; done < piece.bytes.size();) {
                const std::size_t n = pieceSize(piece.bytes.size() - done);
                std::uint8_t* buffer = sums.Acquire();
                std::copy_n(piece.bytes.data() + done, n, buffer);
                emit(buffer, n, false);
                done += n;
            }
            continue;
        }
        for (std::uint64_t done = 0; done < piece.length;) {
            const std::size_t n = pieceSize(piece.length - done);
            std::uint8_t* buffer = sums.Acquire();
            track.ReadAt(piece.from + done, buffer, n);
            emit(buffer, n, true);
            done += n;
        }
    }
    // While the last pieces are summed, the disk takes the file.
    temp->StartDiskWrites();
    const ChecksumPipeline::Result result = sums.Finish();
    std::uint8_t tail[kChecksumSize];
    fileio::StoreU16(tail, result.written.byteSum);
    fileio::StoreU16(tail + 2, result.written.rotatingSum);
    temp->Write(tail, sizeof tail);
    if (keep && !keep(result.asRead))
        return false; // the temporary goes with its object, never synced
    track.CommitRewrite(*temp);
    return true;
}

TrackChecksum StreamChecksum(std::uint64_t size, const ReadTrackBytes& read) {
    ChecksumPipeline sums(kRewriteBufferSize);
    const std::uint64_t end = size < kChecksumSize ? 0 : size - kChecksumSize;
    for (std::uint64_t done = 0; done < end;) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(sums.BufferSize(), end - done));
        std::uint8_t* buffer = sums.Acquire();
        read(done, buffer, n);
        sums.Hand(buffer, n, ChecksumPipeline::kNew);
        done += n;
    }
    return sums.Finish().written;
}
