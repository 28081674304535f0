/*
 * Builds the new track file for a GP4info block write entirely in memory. PlanGP4InfoWrite lets
 * DecideGP4InfoWrite choose the layout, giving it the header bytes, the file size and callbacks
 * that find the block in the span and read single bytes from it. It then passes the chosen
 * position to BuildGP4InfoFile. That function keeps the bytes before the position, appends an
 * optional zero byte, the formatted block and four checksum bytes, and then patches the size word
 * and the checksum.
 */
#include "tests/oracle/GP4InfoPlan.h"

#include "core/track/GP4InfoBlock.h"
#include "core/track/TrackFile.h"
#include "tests/oracle/TrackCheckOracle.h"

#include <algorithm>
#include <string>

fileio::Bytes BuildGP4InfoFile(std::span<const std::uint8_t> file, std::uint64_t position,
                               const NameValueList& list, bool zeroBefore) {
    // A position past the end keeps the whole file: position 500 on a 300-byte file keeps 300
    // bytes.
    const std::size_t head =
        static_cast<std::size_t>(std::min<std::uint64_t>(position, file.size()));
    const std::string block = FormatGP4InfoBlock(list);
    fileio::Bytes out;
    out.reserve(head + (zeroBefore ? 1 : 0) + block.size() + kChecksumSize);
    out.insert(out.end(), file.begin(), file.begin() + static_cast<std::ptrdiff_t>(head));
    if (zeroBefore)
        out.push_back(0x00);
    out.insert(out.end(), block.begin(), block.end());
    // Four placeholder bytes that StoreChecksum overwrites once the size word is final.
    out.insert(out.end(), kChecksumSize, 0);
    // The word at 8 holds the checksum's position, which the block has moved.
    if (head >= kChecksumOffsetWord + 4)
        fileio::StoreU32(out.data() + kChecksumOffsetWord,
                         static_cast<std::uint32_t>(out.size() - kChecksumSize));
    // Last, because the checksum covers the size word written just above.
    StoreChecksum(out);
    return out;
}

Refusable<GP4InfoWritePlan> PlanGP4InfoWrite(std::span<const std::uint8_t> file,
                                             std::uint64_t readAt, const NameValueList& list) {
    Refusable<GP4InfoWriteLayout> decision = DecideGP4InfoWrite(
        file.first(std::min<std::size_t>(file.size(), kTrackHeaderSize)), file.size(),
        [&] { return FindGP4InfoBlock(file); },
        [&](std::uint64_t pos) { return file[static_cast<std::size_t>(pos)]; }, readAt, list);
    if (!decision)
        return std::move(decision.refusal());
    const GP4InfoWriteLayout& l = *decision;
    GP4InfoWritePlan plan;
    plan.file = BuildGP4InfoFile(file, l.position, list, l.zeroBefore);
    // The block starts after the zero byte when there is one: layout position 100 with zeroBefore
    // gives 101.
    plan.position = l.position + (l.zeroBefore ? 1 : 0);
    return plan;
}
