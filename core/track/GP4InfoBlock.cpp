#include "core/track/GP4InfoBlock.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/file/FileReplace.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackRewrite.h"
#include "core/track/TrackShape.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::uint8_t kFieldEnd = '|';
constexpr std::uint8_t kBlockEnd = '#';

bool MarkerAt(std::span<const std::uint8_t> file, std::uint64_t pos) {
    if (pos > file.size() || file.size() - pos < kGP4InfoMinTail)
        return false;
    return std::equal(kGP4InfoMarker.begin(), kGP4InfoMarker.end(),
                      file.begin() + static_cast<std::ptrdiff_t>(pos));
}

// GP4InfoPos is a signed 32-bit position.
constexpr std::uint64_t kMaxPosition = std::numeric_limits<std::int32_t>::max();

} // namespace

std::optional<GP4InfoBlock> FindGP4InfoBlock(std::span<const std::uint8_t> file) {
    const std::uint64_t size = file.size();
    if (size < 5 || file[size - 5] != kBlockEnd)
        return std::nullopt;
    // The pair just before the checksum (size - 6, size - 5) is not looked at:
    // its '#' is the end mark.
    std::optional<std::uint64_t> start;
    for (std::uint64_t q = size - 6; size >= 6 && q-- > 0;)
        if (file[q] == 0x00 && file[q + 1] == kBlockEnd) {
            start = q + 1;
            break;
        }
    if (!start || !MarkerAt(file, *start))
        return std::nullopt;

    GP4InfoBlock block;
    block.position = *start;
    const std::uint64_t first = *start + kGP4InfoMarker.size();
    // The fields end at the first '#', which the end mark at size - 5 makes
    // sure of; the entries take their bytes (a '=' for each '|' pair) and an
    // offset each, which is made room for at once.
    const std::uint64_t end = static_cast<std::uint64_t>(
        std::find(file.begin() + static_cast<std::ptrdiff_t>(first), file.end(), kBlockEnd) -
        file.begin());
    const std::uint64_t bars = static_cast<std::uint64_t>(
        std::count(file.begin() + static_cast<std::ptrdiff_t>(first),
                   file.begin() + static_cast<std::ptrdiff_t>(end), kFieldEnd));
    block.entries.Reserve(static_cast<std::size_t>(bars / 2),
                          static_cast<std::size_t>(end - first));
    // Whole: the end mark is the first '#', and the fields before it pair up,
    // each pair closed by its '|' (the field the end mark closes is empty).
    block.whole =
        end == file.size() - 5 && bars % 2 == 0 && (end == first || file[end - 1] == kFieldEnd);

    // Fields are paired as they come. The last entry formed is not one, so
    // each entry is added only once the next one is formed.
    const char* const bytes = reinterpret_cast<const char*>(file.data());
    std::optional<std::string_view> name;
    std::optional<std::pair<std::string_view, std::string_view>> pending;
    std::uint64_t fieldStart = first;
    for (std::uint64_t i = first; i <= end; ++i) {
        const std::uint8_t c = file[i];
        if (c != kFieldEnd && c != kBlockEnd)
            continue;
        const std::string_view field(bytes + fieldStart, i - fieldStart);
        fieldStart = i + 1;
        if (c == kBlockEnd) {
            // This field forms the last entry (a pair, or an odd field out
            // alone), which is dropped.
            if (pending)
                block.entries.AddPair(pending->first, pending->second);
            break;
        }
        if (!name) {
            name = field;
            continue;
        }
        if (pending)
            block.entries.AddPair(pending->first, pending->second);
        pending.emplace(*name, field);
        name.reset();
    }
    return block;
}

std::optional<GP4InfoBlock> FindGP4InfoBlockAtEnd(std::uint64_t size, const ReadTrackBytes& read,
                                                  std::size_t bufferSize) {
    if (size < 6)
        return std::nullopt;
    std::uint8_t mark = 0;
    read(size - 5, &mark, 1);
    if (mark != kBlockEnd)
        return std::nullopt;
    // The last pair 0x00 '#' in the bytes before size - 5, looked for from the
    // end backwards, piece by piece; each piece overlaps the one after it by
    // a byte, so that a pair across two pieces is seen.
    std::vector<std::uint8_t> buffer(std::max<std::size_t>(bufferSize, 2));
    std::optional<std::uint64_t> start;
    for (std::uint64_t end = size - 5; !start && end >= 2;) {
        const std::uint64_t low = end > buffer.size() ? end - buffer.size() : 0;
        read(low, buffer.data(), static_cast<std::size_t>(end - low));
        for (std::uint64_t q = end - 1; q-- > low;)
            if (buffer[q - low] == 0x00 && buffer[q + 1 - low] == kBlockEnd) {
                start = q + 1;
                break;
            }
        if (low == 0)
            break;
        end = low + 1;
    }
    if (!start)
        return std::nullopt;
    // The block with the byte 0x00 before it: the reader finds the same start.
    fileio::Bytes tail(static_cast<std::size_t>(size - *start + 1));
    read(*start - 1, tail.data(), tail.size());
    std::optional<GP4InfoBlock> block = FindGP4InfoBlock(tail);
    if (block)
        block->position += *start - 1;
    return block;
}

bool IsStorableGP4InfoText(std::string_view text) {
    return text.find_first_of("|#") == std::string_view::npos;
}

long FirstUnstorableEntry(const NameValueList& list) {
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (!IsStorableGP4InfoText(list[i]))
            return static_cast<long>(i);
    return -1;
}

namespace {

using Firsts = std::vector<std::uint32_t>;

template <typename Out>
void AppendBlock(Out& out, const NameValueList& list, const Firsts& firsts) {
    out.insert(out.end(), kGP4InfoMarker.begin(), kGP4InfoMarker.end());
    // Each name with the value of its first namesake (letter case aside).
    list.ForEachStored(
        [&](std::string_view name, std::string_view value) {
            out.insert(out.end(), name.begin(), name.end());
            out.push_back(kFieldEnd);
            out.insert(out.end(), value.begin(), value.end());
            out.push_back(kFieldEnd);
        },
        &firsts);
    out.push_back(kBlockEnd);
}

std::uint64_t BlockSize(const NameValueList& list, const Firsts& firsts) {
    std::uint64_t size = kGP4InfoMarker.size() + 1;
    list.ForEachStored([&](std::string_view name,
                           std::string_view value) { size += name.size() + value.size() + 2; },
                       &firsts);
    return size;
}

} // namespace

std::string FormatGP4InfoBlock(const NameValueList& list) {
    std::string block;
    AppendBlock(block, list, list.FirstNamesakes());
    return block;
}

std::uint64_t GP4InfoBlockSize(const NameValueList& list) {
    return BlockSize(list, list.FirstNamesakes());
}

bool EditGP4InfoList(NameValueList& list, const std::vector<std::string>& remove,
                     const std::vector<std::pair<std::string, std::string>>& set) {
    bool changed = false;
    for (const std::string& name : remove)
        changed |= list.RemoveAllNamed(name) > 0;
    for (const auto& [name, value] : set) {
        const long i = list.IndexOfName(name);
        const bool same = value.empty()
                              ? i < 0
                              : i >= 0 && list[static_cast<std::size_t>(i)] == name + "=" + value;
        if (!same) {
            list.SetValue(name, value);
            changed = true;
        }
    }
    return changed;
}

std::string GP4InfoNoTrackFileText(const TrackFault& fault) {
    return Format(msg::kGP4InfoNoTrackFile, static_cast<unsigned long long>(fault.size),
                  static_cast<unsigned long long>(fault.section));
}

Refusable<GP4InfoWriteLayout>
DecideGP4InfoWrite(std::span<const std::uint8_t> head, std::uint64_t size,
                   const std::function<std::optional<GP4InfoBlock>()>& findBlock,
                   const std::function<std::uint8_t(std::uint64_t pos)>& byteAt,
                   std::uint64_t readAt, const NameValueList& list) {
    if (long bad = FirstUnstorableEntry(list); bad >= 0)
        return Refusal(Format(msg::kGP4InfoUnstorable, bad + 1));
    const Refusable<TrackHeader> header = ReadTrackHeader(head, size);
    if (!header)
        return header.refusal();

    const std::optional<GP4InfoBlock> block = findBlock();
    std::uint64_t position;
    bool zeroBefore = false;
    if (readAt == 0) {
        // A block the read did not see would stay and a second one follow it.
        if (block)
            return Refusal(msg::kGP4InfoMoved);
        // The new block takes the checksum's place; the reader finds it by
        // the byte 0x00 before it. That byte lies after the track's last
        // section, where the header's offsets point at nothing.
        position = size - kChecksumSize;
        zeroBefore = byteAt(position - 1) != 0x00;
    } else {
        // Cutting the file anywhere but at its block would cut track data.
        if (!block || block->position != readAt)
            return Refusal(msg::kGP4InfoMoved);
        if (!block->whole)
            return Refusal(msg::kGP4InfoPartial);
        position = readAt;
        // The block lies after the sections the header places; one that
        // starts inside it would be cut.
        if (SectionStartingAfter(*header, size, position))
            return Refusal(msg::kGP4InfoInsideSections);
    }

    // Names equal but for letter case are all written with the first one's
    // value, so the block may come out far larger than the list: its size is
    // known before anything is built.
    GP4InfoWriteLayout layout;
    layout.firsts = list.FirstNamesakes();
    layout.newSize =
        position + (zeroBefore ? 1 : 0) + BlockSize(list, layout.firsts) + kChecksumSize;
    if (layout.newSize > kMaxPosition)
        return Refusal(msg::kGP4InfoTooLarge);
    // The new file must be a track file too: a magic offset that placed
    // nothing past the old end may fall on the new file's checksum.
    if (const std::optional<TrackFault> fault = FindTrackFault(head, layout.newSize))
        return Refusal(GP4InfoNoTrackFileText(*fault));
    layout.position = position;
    layout.zeroBefore = zeroBefore;
    return layout;
}

Refusable<std::optional<GP4InfoBlock>> LoadGP4InfoBlock(const std::string& trackPath) {
    if (!fileio::FileExists(trackPath))
        return std::optional<GP4InfoBlock>();
    fileio::BinaryFile file(trackPath, fileio::Access::ReadOnly);
    const std::uint64_t size = file.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::GP4Info, trackPath))
        return std::move(*tooLarge);
    std::optional<GP4InfoBlock> block = FindGP4InfoBlockAtEnd(
        size, [&](std::uint64_t pos, void* out, std::size_t n) { file.ReadAt(pos, out, n); });
    file.Close();
    return block;
}

Refusable<GP4InfoTrack> ReadGP4InfoTrack(fileio::LockedTrack& track) {
    const std::uint64_t size = track.Size();
    if (std::optional<Refusal> tooLarge = FileSizeRefusal(size, FileLimit::GP4Info, track.Path()))
        return std::move(*tooLarge);
    GP4InfoTrack read{track, size};
    read.headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof read.head));
    if (read.headSize > 0)
        track.ReadAt(0, read.head, read.headSize);
    return read;
}

ReadTrackBytes GP4InfoTrack::Reader() const {
    return [this](std::uint64_t pos, void* out, std::size_t n) { locked.ReadAt(pos, out, n); };
}

std::uint8_t GP4InfoTrack::ByteAt(std::uint64_t pos) const {
    std::uint8_t b = 0;
    locked.ReadAt(pos, &b, 1);
    return b;
}

Refusable<std::uint64_t> StreamGP4InfoWrite(const GP4InfoTrack& track,
                                            const std::optional<GP4InfoBlock>& block,
                                            std::uint64_t readAt, const NameValueList& list) {
    Refusable<GP4InfoWriteLayout> decision = DecideGP4InfoWrite(
        track.Head(), track.size, [&] { return block; },
        [&](std::uint64_t pos) { return track.ByteAt(pos); }, readAt, list);
    if (!decision)
        return std::move(decision.refusal());
    const GP4InfoWriteLayout& l = *decision;
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(l.newSize - l.position - kChecksumSize));
    if (l.zeroBefore)
        bytes.push_back('\0');
    AppendBlock(bytes, list, l.firsts);
    TrackRewritePlan plan;
    plan.pieces = {
        {0, l.position, {}},
        {0, 0, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size())}};
    // The word at 8 holds the checksum's position, which the block has moved.
    if (l.position >= kChecksumOffsetWord + 4)
        plan.words = {{kChecksumOffsetWord, static_cast<std::uint32_t>(l.newSize - kChecksumSize)}};
    StreamTrackRewrite(track.locked, plan);
    return l.position + (l.zeroBefore ? 1 : 0);
}
