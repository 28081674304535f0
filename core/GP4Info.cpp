/*
 * Moves the GP4info block of a track file between the file and the program-wide
 * kestrum::GP4InfoList and kestrum::GP4InfoPos. Reading loads the block and records where it lay.
 * Writing locks the track, finds any block already at its end, and streams a rewrite that carries
 * the program's list and stores the new position. Editing works the same way under the lock, but
 * it takes the entries from the file itself and leaves the program state alone. Every refusal is
 * shown through Ui() and reported as false.
 */
#include "core/GP4Info.h"

#include "core/KestrumVar.h"
#include "core/UserInterface.h"
#include "core/file/FileIO.h"
#include "core/file/FileReplace.h"
#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackShape.h"

#include <limits>

bool ReadGP4Info(const std::string& trackPath) {
    // The position is reset first, so a read that fails or finds no block leaves it at 0, the
    // unset value.
    kestrum::GP4InfoPos = 0;
    Refusable<std::optional<GP4InfoBlock>> loaded = LoadGP4InfoBlock(trackPath);
    if (!loaded) {
        Ui().ShowRefusal(loaded.refusal());
        return false;
    }
    std::optional<GP4InfoBlock>& block = *loaded;
    if (!block)
        return false;
    NameValueList& list = kestrum::GP4InfoList;
    // An empty list takes the block's entries by move. Otherwise each entry is passed to Add after
    // the ones already held.
    if (list.Count() == 0) {
        list = std::move(block->entries);
    } else {
        for (std::size_t i = 0; i < block->entries.Count(); ++i)
            list.Add(block->entries[i]);
    }
    // The block's 64-bit position is narrowed to the 32-bit state variable.
    kestrum::GP4InfoPos = static_cast<std::int32_t>(block->position);
    return true;
}

bool WriteGP4Info(const std::string& trackPath) {
    if (!fileio::FileExists(trackPath))
        return false;
    // The lock lives until the function returns, so it covers the read, the decision and the
    // rewrite.
    fileio::LockedTrack locked(trackPath);
    const Refusable<GP4InfoTrack> read = ReadGP4InfoTrack(locked);
    if (!read) {
        Ui().ShowRefusal(read.refusal());
        return false;
    }
    const GP4InfoTrack& track = *read;
    // A negative position was never read from a file: nothing lies there.
    const std::uint64_t readAt = kestrum::GP4InfoPos < 0
                                     ? std::numeric_limits<std::uint64_t>::max()
                                     : static_cast<std::uint64_t>(kestrum::GP4InfoPos);
    // The block is looked for only in a file that can be a track file.
    std::optional<GP4InfoBlock> block;
    // FindTrackFault gives nothing for a file with a track file's shape. For any other file no
    // block is searched, and the write goes ahead with no block.
    if (!FindTrackFault(track.Head(), track.size)) {
        block = FindGP4InfoBlockAtEnd(track.size, track.Reader());
        if (block)
            block->entries = NameValueList(); // the decision needs its place only
    }
    // The write gets the block found (or none), the position the last read left, and the program's
    // list. It gives back the position where the block was written.
    Refusable<std::uint64_t> position =
        StreamGP4InfoWrite(track, block, readAt, kestrum::GP4InfoList);
    if (!position) {
        // About adds trackPath only when the refusal carries no path of its own.
        Ui().ShowRefusal(position.refusal().About(trackPath));
        return false;
    }
    // Storing the new position lets the next write of this file find the block it just wrote.
    kestrum::GP4InfoPos = static_cast<std::int32_t>(*position);
    return true;
}

bool EditGP4InfoFile(const std::string& trackPath, const std::vector<std::string>& remove,
                     const std::vector<std::pair<std::string, std::string>>& set) {
    // Held from the read to the rename, so that a change made by another
    // process at the same time is not lost.
    fileio::LockedTrack locked(trackPath);
    const Refusable<GP4InfoTrack> read = ReadGP4InfoTrack(locked);
    if (!read) {
        Ui().ShowRefusal(read.refusal());
        return false;
    }
    const GP4InfoTrack& track = *read;
    // Unlike WriteGP4Info, a file without a track file's shape is refused here, before any entry
    // is looked at.
    if (const std::optional<TrackFault> fault = FindTrackFault(track.Head(), track.size)) {
        Ui().ShowRefusal(TrackRefusal(*fault, trackPath));
        return false;
    }
    std::optional<GP4InfoBlock> block = FindGP4InfoBlockAtEnd(track.size, track.Reader());
    // With no block, 0 is passed as the position read.
    const std::uint64_t readAt = block ? block->position : 0;
    NameValueList list;
    if (block)
        list = std::move(block->entries); // the decision needs its place only
    // EditGP4InfoList reports false when the list did not change. That counts as success with
    // nothing written.
    if (!EditGP4InfoList(list, remove, set))
        return true;
    // The position written is not stored in kestrum::GP4InfoPos. An edit leaves the program's
    // GP4info state untouched.
    Refusable<std::uint64_t> position = StreamGP4InfoWrite(track, block, readAt, list);
    if (!position) {
        Ui().ShowRefusal(position.refusal().About(trackPath));
        return false;
    }
    return true;
}
