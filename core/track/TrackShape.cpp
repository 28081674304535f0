/*
 * Decides from a file's size and its first bytes whether it can be a track file, and turns a fault
 * into refusals and messages. The two-argument FindTrackFault is the core test: a file too short
 * for header and checksum is refused first, then SectionStartingAfter asks whether either header
 * word places a section past the checksum's position. ReadTrackHeader decodes the header only when
 * that test finds nothing. FileSizeRefusal judges the size limits on their own.
 */
#include "core/track/TrackShape.h"

#include "core/base/Format.h"
#include "core/base/IoError.h"
#include "core/base/Messages.h"
#include "core/track/TrackHeader.h"

#include <algorithm>

bool MagicOffsetPointsAtNothing(std::uint64_t section, std::uint64_t fileSize) {
    return section >= fileSize;
}

std::optional<TrackFault> FindTrackFault(std::span<const std::uint8_t> file) {
    // At most the header's bytes go on with the full size, so a file shorter than the header
    // reaches the size test with a short head.
    return FindTrackFault(file.first(std::min<std::size_t>(file.size(), kTrackHeaderSize)),
                          file.size());
}

std::optional<PlacedSection> SectionStartingAfter(const TrackHeader& header, std::uint64_t size,
                                                  std::uint64_t limit) {
    // The magic word is tested first, so when both words place sections past limit the magic one
    // is reported. The next word gets no exception for an offset at or past the end.
    const std::uint64_t magic = header.MagicSection();
    if (!MagicOffsetPointsAtNothing(magic, size) && magic > limit)
        return PlacedSection{static_cast<int>(kMagicOffsetWord), magic};
    // Example: size 100, limit 96, magic 200 and next 97. The magic offset places nothing because
    // 200 >= 100, so the answer is kNextOffsetWord with start 97.
    if (header.NextSection() > limit)
        return PlacedSection{static_cast<int>(kNextOffsetWord), header.NextSection()};
    return std::nullopt;
}

std::optional<TrackFault> FindTrackFault(std::span<const std::uint8_t> head, std::uint64_t size) {
    TrackFault fault;
    fault.size = size;
    // This fault is returned before its kind is set to SectionPastEnd, and the subtraction below
    // relies on size having passed this test.
    if (size < kMinTrackFileSize || head.size() < kTrackHeaderSize)
        return fault;
    fault.kind = TrackFault::Kind::SectionPastEnd;
    // Example: a 100-byte file gives 96, so a section starting at 96 passes and one at 97 is a
    // fault.
    fault.checksumAt = size - kChecksumSize;
    const std::optional<PlacedSection> past = SectionStartingAfter(
        DecodeTrackHeader(head.first<kTrackHeaderSize>()), size, fault.checksumAt);
    if (!past)
        return std::nullopt;
    fault.word = past->word;
    fault.section = past->start;
    return fault;
}

Refusable<TrackHeader> ReadTrackHeader(std::span<const std::uint8_t> head, std::uint64_t size) {
    if (const std::optional<TrackFault> fault = FindTrackFault(head, size))
        return TrackRefusal(*fault);
    return DecodeTrackHeader(head.first<kTrackHeaderSize>());
}

std::string TrackFaultText(const TrackFault& fault, const std::string& path) {
    if (fault.kind == TrackFault::Kind::TooShort)
        return Format(msg::kNotTrackTooShort, path.c_str(),
                      static_cast<unsigned long long>(fault.size),
                      static_cast<unsigned long long>(kMinTrackFileSize));
    return Format(msg::kNotTrackSectionPastEnd, path.c_str(), fault.word,
                  static_cast<unsigned long long>(fault.section),
                  static_cast<unsigned long long>(fault.checksumAt));
}

Refusal TrackRefusal(const TrackFault& fault, std::string path) {
    // The fault is captured by value, so the message can be rendered later for whatever name the
    // refusal is given.
    Refusal refusal([fault](const std::string& named) { return TrackFaultText(fault, named); },
                    std::move(path));
    return std::move(refusal.Because(fault));
}

std::string TrackFaultVerdict(const TrackFault& fault) {
    if (fault.kind == TrackFault::Kind::TooShort)
        return Format(msg::kCliNotTrackTooShort, static_cast<unsigned long long>(fault.size),
                      static_cast<unsigned long long>(kMinTrackFileSize));
    return Format(msg::kCliNotTrackSectionPastEnd, fault.word,
                  static_cast<unsigned long long>(fault.section),
                  static_cast<unsigned long long>(fault.checksumAt));
}

std::uint64_t LimitInBytes(FileLimit limit) {
    // The Track limit is 4294967296 bytes; every other limit is 2147483648.
    return limit == FileLimit::Track ? std::uint64_t{1} << 32 : std::uint64_t{1} << 31;
}

std::optional<Refusal> FileSizeRefusal(std::uint64_t size, FileLimit limit,
                                       const std::string& path) {
    // A size equal to the limit is accepted.
    if (size <= LimitInBytes(limit))
        return std::nullopt;
    return Refusal(
        Format(limit == FileLimit::Track ? msg::kTrackFileTooLarge : msg::kGP4InfoFileTooLarge,
               path.c_str(), static_cast<unsigned long long>(size)),
        path);
}
