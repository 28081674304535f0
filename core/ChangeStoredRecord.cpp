#include "core/ChangeStoredRecord.h"

#include "core/InsertMagicData.h"
#include "core/UserInterface.h"
#include "core/base/Messages.h"
#include "core/file/FileReplace.h"
#include "core/magic/MagicLayout.h"
#include "core/magic/MagicRecord.h"
#include "core/track/StoredRecord.h"
#include "core/track/TrackShape.h"

bool ChangeStoredRecord(const std::string& trackPath, const StoredRecordChange& change) {
    if (!fileio::FileExists(trackPath)) {
        Ui().ShowMessage(MessageType::Error, msg::kFileNotFound, trackPath);
        return false;
    }
    // The insertion below takes this same lock again, sharing it.
    fileio::LockedTrack locked(trackPath);
    const std::uint64_t size = locked.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::Track, trackPath))
        throw Error(tooLarge->Message());
    const ReadTrackBytes read = [&](std::uint64_t pos, void* out, std::size_t n) {
        locked.ReadAt(pos, out, n);
    };
    fileio::Bytes stored;
    try {
        const std::optional<StoredRecordPlace> place = LocateStoredRecord(size, read);
        if (!place) {
            Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic, trackPath);
            return false;
        }
        stored.resize(static_cast<std::size_t>(place->size));
        read(place->start, stored.data(), stored.size());
    } catch (const IoError& e) {
        if (!e.Path().empty())
            throw;
        throw IoError(e.Code(), trackPath); // the bytes ran out: say in which file
    }

    EditableMagicRecord record(DecodeMagicRecord(stored));
    if (std::optional<Refusal> refused = change(record)) {
        Ui().ShowRefusal(refused->About(trackPath));
        return false;
    }
    const fileio::Bytes bytes = record.RecordBytes();
    fileio::Bytes tagged(kMagicTag.begin(), kMagicTag.end());
    tagged.insert(tagged.end(), bytes.begin(), bytes.end());
    return InsertMagicRecord(tagged, trackPath);
}
