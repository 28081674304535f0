// The GP4info block on any track file bytes. Read, write, read again agree:
// the second read gives the list as the writer stores it (each name with the
// value its first case-insensitive namesake has), a second write changes no
// byte, the checksum is right, and nothing before the block moves. A block
// that does not split into whole pairs is never written back, and neither is
// a file that cannot be a track file. A file without a block gets one in place
// of its checksum (after a byte 0x00 when the byte before is not one) that
// reads back the same way. The file functions do on disk exactly what the
// byte functions do.
#include "FuzzSupport.h"
#include "core/GP4Info.h"
#include "core/KestrumVar.h"
#include "core/base/Messages.h"
#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackFile.h"
#include "core/track/TrackShape.h"
#include "tests/oracle/GP4InfoPlan.h"
#include "tests/oracle/TrackCheckOracle.h"

#include <algorithm>

namespace {

// The entries as the writer stores them.
std::vector<std::string> AsStored(const NameValueList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.Count(); ++i)
        out.push_back(list.Names(i) + "=" + list.Values(list.Names(i)));
    return out;
}

// Writes list at position and checks the file it gives.
fileio::Bytes WriteAndReread(std::span<const std::uint8_t> file, std::uint64_t position,
                             const NameValueList& list) {
    const fileio::Bytes written = BuildGP4InfoFile(file, position, list);
    FUZZ_CHECK(ChecksumIsRight(written));
    FUZZ_CHECK(written.size() == position + FormatGP4InfoBlock(list).size() + kChecksumSize);
    FUZZ_CHECK(FormatGP4InfoBlock(list).size() == GP4InfoBlockSize(list));
    FUZZ_CHECK(written[written.size() - 5] == '#');
    for (std::uint64_t i = 0; i < position; ++i)
        FUZZ_CHECK(written[i] == file[i] ||
                   (i >= kChecksumOffsetWord && i < kChecksumOffsetWord + 4));
    if (position >= kChecksumOffsetWord + 4)
        FUZZ_CHECK(fileio::LoadU32(written.data() + kChecksumOffsetWord) ==
                   written.size() - kChecksumSize);

    // Found again only through the byte 0x00 before the marker.
    const std::optional<GP4InfoBlock> again = FindGP4InfoBlock(written);
    if (position == 0 || file[position - 1] != 0x00)
        return written;
    FUZZ_CHECK(again.has_value() && again->whole);
    FUZZ_CHECK(again->position == position);
    FUZZ_CHECK(again->entries.Items() == AsStored(list));
    FUZZ_CHECK(BuildGP4InfoFile(written, position, again->entries) == written);
    return written;
}

// What PlanGP4InfoWrite promises for a list and a file whose read found
// block; gives the planned file.
std::optional<fileio::Bytes> CheckPlan(std::span<const std::uint8_t> file,
                                       const std::optional<GP4InfoBlock>& block,
                                       const NameValueList& list) {
    const Refusable<GP4InfoWritePlan> outcome =
        PlanGP4InfoWrite(file, block ? block->position : 0, list);
    const std::optional<TrackFault> fault = FindTrackFault(file);
    if (fault) {
        FUZZ_CHECK(!outcome && outcome.refusal().Fault());
        const TrackFault& refused = *outcome.refusal().Fault();
        FUZZ_CHECK(refused.kind == fault->kind && refused.word == fault->word);
        return std::nullopt;
    }
    if (block && !block->whole) {
        FUZZ_CHECK(!outcome && outcome.refusal().Message() == msg::kGP4InfoPartial);
        return std::nullopt;
    }
    const auto section = [&](std::uint64_t word) {
        return fileio::LoadU32(file.data() + word) + kTrackHeaderSize;
    };
    // A magic section at or past the end of the file places nothing there.
    const std::uint64_t magic =
        section(kMagicOffsetWord) < file.size() ? section(kMagicOffsetWord) : 0;
    if (block && std::max(magic, section(kNextOffsetWord)) > block->position) {
        FUZZ_CHECK(!outcome && outcome.refusal().Message() == msg::kGP4InfoInsideSections);
        return std::nullopt;
    }
    // Never a write whose result is no track file: a magic offset placing
    // nothing past the old end may fall on the new checksum.
    const std::uint64_t at = file.size() - kChecksumSize;
    const std::uint64_t start = block ? block->position : at + (file[at - 1] == 0x00 ? 0 : 1);
    const std::uint64_t newSize = start + FormatGP4InfoBlock(list).size() + kChecksumSize;
    if (const std::optional<TrackFault> after =
            FindTrackFault(file.first(kTrackHeaderSize), newSize)) {
        FUZZ_CHECK(!outcome && outcome.refusal().Message() == GP4InfoNoTrackFileText(*after));
        return std::nullopt;
    }
    FUZZ_CHECK(static_cast<bool>(outcome));
    const fileio::Bytes& written = outcome->file;
    const std::uint64_t position = outcome->position;
    if (block) {
        FUZZ_CHECK(position == block->position);
        FUZZ_CHECK(written == BuildGP4InfoFile(file, position, list));
    } else {
        // In the checksum's place, after a 0x00 of its own when needed.
        FUZZ_CHECK(position == at + (file[at - 1] == 0x00 ? 0 : 1));
        FUZZ_CHECK(written[position - 1] == 0x00);
        FUZZ_CHECK(std::equal(file.begin() + kChecksumOffsetWord + 4,
                              file.begin() + static_cast<std::ptrdiff_t>(at),
                              written.begin() + kChecksumOffsetWord + 4));
    }
    // Always found again, with the list as stored.
    WriteAndReread(written, position, list);
    const std::optional<GP4InfoBlock> again = FindGP4InfoBlock(written);
    FUZZ_CHECK(again && again->whole && again->position == position);
    FUZZ_CHECK(again->entries.Items() == AsStored(list));
    FUZZ_CHECK(FindTrackFault(written) == std::nullopt);
    return written;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> file(data, size);
    const std::optional<GP4InfoBlock> block = FindGP4InfoBlock(file);

    std::optional<fileio::Bytes> expected;
    if (block) {
        FUZZ_CHECK(block->position >= 1 && block->position + kGP4InfoMinTail <= size);
        FUZZ_CHECK(data[block->position - 1] == 0x00);
        FUZZ_CHECK(FirstUnstorableEntry(block->entries) == -1);
        // Whole: the bars of the block pair up, one pair per entry.
        if (block->whole) {
            const auto bars =
                std::count(data + block->position + kGP4InfoMarker.size(), data + size - 5, '|');
            FUZZ_CHECK(static_cast<std::size_t>(bars) == 2 * block->entries.Count());
        }
        WriteAndReread(file, block->position, block->entries);
        expected = CheckPlan(file, block, block->entries);
    } else if (size >= kChecksumSize) {
        // A new block in place of the checksum, from a few storable entries.
        NameValueList list;
        list.Add("x=1");
        std::string own(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 12));
        std::erase_if(own, [](char c) { return c == '|' || c == '#'; });
        list.Add(own);
        list.Add("X=2");
        WriteAndReread(file, size - kChecksumSize, list);
        CheckPlan(file, block, list);
    }

    // The file functions on disk, every so often (they sync each file).
    if (size % 8 != 0)
        return 0;
    fuzz::ClearScratch();
    const std::string path = fuzz::ScratchDir() + "/track.dat";
    fuzz::WriteFile(path, file);
    kestrum::GP4InfoList.Clear();
    kestrum::GP4InfoPos = 12345;
    const bool read = ReadGP4Info(path);
    FUZZ_CHECK(read == block.has_value());
    if (!read) {
        FUZZ_CHECK(kestrum::GP4InfoPos == 0 && kestrum::GP4InfoList.Count() == 0);
        return 0;
    }
    FUZZ_CHECK(static_cast<std::uint64_t>(kestrum::GP4InfoPos) == block->position);
    FUZZ_CHECK(kestrum::GP4InfoList == block->entries);
    FUZZ_CHECK(WriteGP4Info(path) == expected.has_value());
    // The planned file, or the old one byte for byte.
    const fileio::Bytes after = fuzz::ReadFile(path);
    if (expected)
        FUZZ_CHECK(after == *expected);
    else
        FUZZ_CHECK(after.size() == size && std::equal(file.begin(), file.end(), after.begin()));
    FUZZ_CHECK(fuzz::ScratchEntries() == std::vector<std::string>{"track.dat"});
    return 0;
}
