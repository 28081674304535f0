#include "core/InsertMagicData.h"

#include "core/CompileMagicText.h"
#include "core/UserInterface.h"
#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileReplace.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackRewrite.h"
#include "core/track/TrackShape.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace {

// The track's bytes as read under the lock, as NAME.bak beside it: replacing
// an older backup, never the track itself or the magic text file, with the
// track's permission bits (the owner's write bit added, so that the next
// backup may replace it). Copied through one buffer.
bool MakeBackup(const std::string& trackPath, const std::vector<std::string>& inputs,
                const fileio::LockedTrack& track) {
    const std::string backup = BackupPathFor(trackPath);
    const auto id = fileio::IdOf(backup);
    if (backup == trackPath || (id && id == fileio::IdOf(trackPath))) {
        Ui().ShowMessage(MessageType::Error, Format(msg::kBackupIsTrack, backup.c_str()),
                         trackPath);
        return false;
    }
    try {
        fileio::OutputOptions options;
        options.inputs = inputs;
        options.mode = fileio::PermissionBits(trackPath) | 0200u;
        fileio::WriteOutput(
            backup,
            [&](const fileio::OutputWriter& write) {
                std::vector<std::uint8_t> buffer(kRewriteBufferSize);
                const std::uint64_t size = track.Size();
                for (std::uint64_t done = 0; done < size;) {
                    const std::size_t n = static_cast<std::size_t>(
                        std::min<std::uint64_t>(buffer.size(), size - done));
                    track.ReadAt(done, buffer.data(), n);
                    write(buffer.data(), n);
                    done += n;
                }
            },
            options);
    } catch (const Error& e) {
        Ui().ShowMessage(MessageType::Error, Format(msg::kBackupFailed, backup.c_str(), e.what()),
                         backup);
        return false;
    }
    return true;
}

// The insertion of taggedRecord under the track's lock; inputs are the files
// the backup must never replace (the track and the file the record came from).
bool InsertUnderLock(std::span<const std::uint8_t> taggedRecord, const std::string& trackPath,
                     const std::vector<std::string>& inputs) {
    assert(taggedRecord.size() >= kMagicTag.size() + kMagicMinRecordSize &&
           std::equal(kMagicTag.begin(), kMagicTag.end(), taggedRecord.begin()) &&
           "a record to insert starts with its tag and its fixed part");

    // Held from the read to the rename: another writer waits, then works on
    // the new file.
    fileio::LockedTrack locked(trackPath);
    const std::uint64_t size = locked.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::Track, trackPath)) {
        Ui().ShowRefusal(*tooLarge);
        return false;
    }
    std::uint8_t head[kTrackHeaderSize];
    const std::size_t headSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
    if (headSize > 0)
        locked.ReadAt(0, head, headSize);
    Refusable<InsertionLayout> decision = DecideInsertion(
        std::span<const std::uint8_t>(head, headSize), size,
        [&](std::uint64_t at) {
            std::uint8_t tag[kMagicTag.size()];
            locked.ReadAt(at, tag, sizeof tag);
            return std::equal(kMagicTag.begin(), kMagicTag.end(), tag);
        },
        taggedRecord.size());
    if (!decision) {
        Ui().ShowRefusal(decision.refusal().About(trackPath));
        return false;
    }

    if (Ui().BackupWanted() && !MakeBackup(trackPath, inputs, locked))
        return false;

    // Streamed from the old file: the head, the record, the tail, the
    // checksum computed on the way.
    StreamTrackRewrite(locked, InsertionRewrite(*decision, taggedRecord));
    Ui().SetStatusText(msg::kDone);
    return true;
}

} // namespace

bool InsertMagicRecord(std::span<const std::uint8_t> taggedRecord, const std::string& trackPath) {
    if (!fileio::FileExists(trackPath)) {
        Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, trackPath);
        return false;
    }
    BusyCursor busy;
    return InsertUnderLock(taggedRecord, trackPath, {trackPath});
}

bool InsertMagicData(const std::string& magicTextPath, const std::string& trackPath) {
    for (const std::string& path : {magicTextPath, trackPath})
        if (!fileio::FileExists(path)) {
            Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, path);
            return false;
        }
    BusyCursor busy;

    auto record = CompileMagicTextFile(magicTextPath);
    if (!record)
        return false;
    return InsertUnderLock(*record, trackPath, {trackPath, magicTextPath});
}
