#include "core/MagicSource.h"

#include "core/Gp4Exe.h"
#include "core/KestrumVar.h"
#include "core/MagicExtract.h"
#include "core/UserInterface.h"
#include "core/base/Format.h"
#include "core/base/IntegerRule.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/base/Refusal.h"
#include "core/magic/MagicCompiler.h"
#include "core/magic/MagicLayout.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"

#include <algorithm>

namespace {

// What ReadFileKind read of a file: its kind, its size, and its bytes, the
// whole file or (a track file) its first bytes.
struct FileStart {
    MagicFileKind kind = MagicFileKind::TrackFile;
    std::uint64_t size = 0;
    bool whole = false;
    fileio::Bytes bytes;
};

// The file's kind from as few of its first bytes as tell it, and the whole
// file when it is not a track file: a track file's record is then read alone.
// A file that is not regular (a FIFO, a device) has no size beforehand and may
// give its bytes only once: it is read whole, once, within the size limit of a
// track file.
Refusable<FileStart> ReadFileKind(const std::string& path) {
    constexpr std::size_t kFirstBytes = 64 * 1024;
    FileStart start;
    fileio::Bytes& file = start.bytes;
    fileio::BinaryFile f(path, fileio::Access::ReadOnly);
    if (!f.IsRegular()) {
        const std::uint64_t limit = std::uint64_t{1} << 32;
        file = f.ReadToEnd(limit);
        f.Close();
        if (std::optional<Refusal> tooLarge = FileSizeRefusal(file.size(), FileLimit::Track, path))
            return std::move(*tooLarge);
        start.size = file.size();
        start.whole = true;
        start.kind = DetectMagicFileKind(file);
        return start;
    }
    const std::uint64_t size = f.Size();
    start.size = size;
    file.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kFirstBytes)));
    if (!file.empty())
        f.ReadAt(0, file.data(), file.size());
    const std::size_t first = file.size();
    if (first < size) {
        if (ReadHeaderLine(file, false) != HeaderLine::Open &&
            DetectMagicFileKind(file) == MagicFileKind::TrackFile) {
            f.Close();
            return start;
        }
        file.resize(static_cast<std::size_t>(size));
        f.ReadAt(first, file.data() + first, file.size() - first);
    }
    f.Close();
    start.whole = true;
    start.kind = DetectMagicFileKind(file);
    return start;
}

} // namespace

std::optional<fileio::Bytes> ReadMagicRecordFile(const std::string& path, MagicFileKind* kind) {
    const Refusable<FileStart> read = ReadFileKind(path);
    if (!read) {
        Ui().ShowRefusal(read.refusal());
        return std::nullopt;
    }
    const FileStart& start = *read;
    const fileio::Bytes& file = start.bytes;
    if (kind)
        *kind = start.kind;
    try {
        switch (start.kind) {
        case MagicFileKind::MagicText: {
            std::optional<fileio::Bytes> tagged = CompileMagicRecord(file);
            if (!tagged) {
                Ui().ShowMessage(MessageType::Error, msg::kNotMagicFile, path);
                return std::nullopt;
            }
            // As it will be read once stored: a bump word 0xFFFF ends it.
            const std::span<const std::uint8_t> record = RecordOfRecordFile(*tagged);
            return fileio::Bytes(record.begin(), record.end());
        }
        case MagicFileKind::RecordFile: {
            const std::span<const std::uint8_t> record = RecordOfRecordFile(file);
            return fileio::Bytes(record.begin(), record.end());
        }
        case MagicFileKind::TrackFile:
            break;
        }
        // No kind at all: not even the shape of a track file.
        const std::span<const std::uint8_t> head = std::span<const std::uint8_t>(file).first(
            std::min<std::size_t>(file.size(), kTrackHeaderSize));
        if (const std::optional<TrackFault> fault = FindTrackFault(head, start.size)) {
            Ui().ShowRefusal(
                Refusal(Format(msg::kNoKindOfRecordFile, TrackFaultVerdict(*fault).c_str()), path));
            return std::nullopt;
        }
        std::optional<fileio::Bytes> record;
        if (start.whole) {
            const std::span<const std::uint8_t> stored = FindStoredRecord(file);
            if (!stored.empty())
                record = fileio::Bytes(stored.begin(), stored.end());
        } else {
            Refusable<std::optional<fileio::Bytes>> stored = ReadStoredRecord(path);
            if (!stored) {
                Ui().ShowRefusal(stored.refusal());
                return std::nullopt;
            }
            record = std::move(*stored);
        }
        if (!record)
            Ui().ShowMessage(MessageType::Error, msg::kNoCustomMagic, path);
        return record;
    } catch (const IoError& e) {
        if (!e.Path().empty())
            throw;
        throw IoError(e.Code(), path); // the bytes ran out: say in which file
    }
}

std::optional<fileio::Bytes> ReadExeRecord(const std::string& exePath, int track) {
    if (!ReadExeTrackTable(exePath)) {
        Ui().ShowRefusal(ExeSizeRefusal(exePath));
        return std::nullopt;
    }
    return ReadBuiltInRecord(exePath, track);
}
