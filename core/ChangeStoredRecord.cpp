/*
 * Reads the magic record stored in a track file, hands it to the caller's change as an
 * EditableMagicRecord, and inserts the result back, all while one LockedTrack is held. A missing
 * file, an unreadable record, a track without a record or a refused change each shows through Ui()
 * and returns false before anything is written.
 */
#include "core/ChangeStoredRecord.h"

#include "core/InsertMagicData.h"
#include "core/UserInterface.h"
#include "core/base/Messages.h"
#include "core/file/FileReplace.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicRecordValues.h"
#include "core/track/StoredRecord.h"
#include "core/track/TrackShape.h"

bool ChangeStoredRecord(const std::string& trackPath, const StoredRecordChange& change) {
    if (!fileio::FileExists(trackPath)) {
        Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, trackPath);
        return false;
    }
    // The insertion below takes this same lock again, sharing it.
    fileio::LockedTrack locked(trackPath);
    const Refusable<std::optional<fileio::Bytes>> stored = ReadStoredRecord(
        locked.Size(),
        [&](std::uint64_t pos, void* out, std::size_t n) { locked.ReadAt(pos, out, n); },
        trackPath);
    if (!stored) {
        Ui().ShowRefusal(stored.refusal());
        return false;
    }
    // A track that reads cleanly but holds no record is reported as having no custom magic, not as
    // a refusal.
    if (!*stored) {
        Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic, trackPath);
        return false;
    }

    EditableMagicRecord record(DecodeRecordValues(**stored));
    if (std::optional<Refusal> refused = change(record)) {
        Ui().ShowRefusal(refused->About(trackPath));
        return false;
    }
    const fileio::Bytes bytes = record.RecordBytes();
    // The changed record goes back with kMagicTag in front, as InsertMagicRecord takes tagged
    // bytes.
    fileio::Bytes tagged(kMagicTag.begin(), kMagicTag.end());
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    return InsertMagicRecord(tagged, trackPath);
}
