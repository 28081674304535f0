// Changing the magic record stored in a track file in place: read, changed
// and inserted back under one lock, so that no other writer's change can fall
// between the read and the rewrite and be lost.
#pragma once

#include "core/base/Refusal.h"
#include "core/magic/EditableMagicRecord.h"

#include <functional>
#include <optional>
#include <string>

// Changes the record it is given; a refusal leaves the track file unchanged.
using StoredRecordChange = std::function<std::optional<Refusal>(EditableMagicRecord& record)>;

// The record stored in the track file at trackPath, changed by change and put
// back through InsertMagicRecord (the backup box, the streamed rewrite,
// "Done."), the track's lock held from the read to the rewrite. Reports
// through Ui(): "File not found!", a track file without a record as extract
// reports it, change's refusal about the track file, and what the insertion
// reports. True when the record was put back; the track file is unchanged
// otherwise. I/O errors are raised, the track file then unchanged.
bool ChangeStoredRecord(const std::string& trackPath, const StoredRecordChange& change);
