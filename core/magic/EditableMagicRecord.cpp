/*
 * Parses and checks the numbers typed for a magic record, and keeps that record's edits as steps
 * that can be undone and redone. Each editing call checks all of its input first, then builds a
 * step that holds enough to apply it in both directions. Push applies the step forward, puts it on
 * the undo stack and empties the redo stack. Undo and Redo move a step from one stack to the other
 * and report what changed as a MagicChange. Step ids let Modified compare the top of the undo
 * stack with the id that MarkSaved recorded.
 */
#include "core/magic/EditableMagicRecord.h"

#include "core/base/Format.h"
#include "core/base/IntegerRule.h"
#include "core/base/Messages.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

// Only spaces and tabs are trimmed; a CR or any other control character stays part of the text and
// so makes the number fail.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The whole text as one number of the magic text's spellings (the strict rule
// of IntegerRule.h), blanks around it allowed.
std::optional<std::int32_t> StrictNumber(std::string_view text) {
    return ParseStrictInteger(TrimBlanks(text));
}

// The check is an assert, so it disappears when NDEBUG is defined; in such builds, Value and
// RangeOfLine are not guarded against a line outside 1..139.
void CheckLine([[maybe_unused]] int line) {
    assert(line >= 1 && line <= static_cast<int>(kMagicValueLines) &&
           "a value line is numbered 1 to 139");
}

Refusal NoValueLine(int line) {
    return Refusal(Format(msg::kNoValueLine, line, static_cast<int>(kMagicValueLines)));
}

// The range is widened to long long to match the format arguments; text is either what the user
// typed or the decimal spelling of a number that was given.
Refusal ValueRefused(int line, const std::string& text) {
    const MagicValueRange r = RangeOfLine(line);
    return Refusal(Format(msg::kValueRefused, line, static_cast<long long>(r.min),
                          static_cast<long long>(r.max), text.c_str()));
}

// A pair passes when neither word is above kMaxBumpWord (0xFFFE), so 65535 is the only 16-bit word
// it rejects.
bool Storable(const MagicBumpPair& p) {
    return p.first <= kMaxBumpWord && p.second <= kMaxBumpWord;
}

// The refusal does not say which pair failed; an empty span passes, because all_of on an empty
// range is true.
std::optional<Refusal> CheckPairs(std::span<const MagicBumpPair> pairs) {
    if (std::all_of(pairs.begin(), pairs.end(), Storable))
        return std::nullopt;
    return Refusal(msg::kBumpWordIsTerminator);
}

// Words are written little-endian, low byte first: 0x1234 becomes 0x34 then 0x12.
void AppendU16(fileio::Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// This expects ascending, distinct indices: {3,4,5} gives 5-3+1 = 3, which equals its size, so it
// is contiguous; {3,5} gives 3, which is not 2.
bool Contiguous(const std::vector<std::size_t>& ascending) {
    return ascending.empty() || ascending.back() - ascending.front() + 1 == ascending.size();
}

} // namespace

// A pair word covers 256 values shifted down by kPairWordBias; Signed32 breaks out of the switch
// to take the full int32 range below.
MagicValueRange RangeOfLine(int line) {
    CheckLine(line);
    switch (GroupOfLine(line).encoding) {
    case MagicEncoding::PairWord:
        return {-kPairWordBias, 255 - kPairWordBias};
    case MagicEncoding::BytePair:
        return {0, 255};
    case MagicEncoding::Unsigned16:
        return {0, 65535};
    case MagicEncoding::Signed32:
        break;
    }
    return {std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
}

// The line is checked here with a refusal, not with CheckLine's assert, because it comes from the
// caller. For example, "70000" on an Unsigned16 line parses, then fails 70000 > 65535 and is
// refused with the text as typed.
Refusable<std::int32_t> ParseValueForLine(int line, std::string_view text) {
    if (line < 1 || line > static_cast<int>(kMagicValueLines))
        return NoValueLine(line);
    const std::optional<std::int32_t> value = StrictNumber(text);
    const MagicValueRange r = RangeOfLine(line);
    if (!value || *value < r.min || *value > r.max)
        return ValueRefused(line, std::string(text));
    return *value;
}

// The terminator is tested first so that it gets its own message. "$FFFF" gives 65535 and hits
// that test. "-1" gives -1, which is not 65535, so it falls through to the general refusal because
// it is below 0.
Refusable<std::uint16_t> ParseBumpWord(std::string_view text) {
    const std::optional<std::int32_t> value = StrictNumber(text);
    if (value && *value == kMagicTerminator)
        return Refusal(msg::kBumpWordIsTerminator);
    if (!value || *value < 0 || *value > kMaxBumpWord)
        return Refusal(Format(msg::kBumpWordRefused, std::string(text).c_str()));
    return static_cast<std::uint16_t>(*value);
}

// lineNumber also counts blank lines, and the byte order mark is stripped before the first line is
// counted. A refusal therefore names the line as an editor shows it. A final line without LF is
// still read, and a trailing LF adds no extra line.
Refusable<std::vector<MagicBumpPair>> ParseBumpPairs(std::string_view text) {
    std::vector<MagicBumpPair> pairs;
    int lineNumber = 0;
    // A text editor on Windows may begin the file with a UTF-8 byte order mark.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no LF left, the rest of the text is this line; otherwise the LF is consumed as
        // well.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (TrimBlanks(line).empty())
            continue;
        const auto refuse = [&](const std::string& why) {
            return Refusal(Format(msg::kBumpPairLineRefused, lineNumber, why.c_str()));
        };
        // The line needs exactly one comma: "12" and "1,2,3" both get the form refusal. Blanks
        // around each word are allowed, because StrictNumber trims them.
        const std::size_t comma = line.find(',');
        if (comma == std::string_view::npos || line.find(',', comma + 1) != std::string_view::npos)
            return refuse(Format(msg::kBumpPairForm, std::string(line).c_str()));
        Refusable<std::uint16_t> first = ParseBumpWord(line.substr(0, comma));
        if (!first)
            return refuse(first.refusal().Message());
        Refusable<std::uint16_t> second = ParseBumpWord(line.substr(comma + 1));
        if (!second)
            return refuse(second.refusal().Message());
        pairs.push_back({*first, *second});
    }
    return pairs;
}

// Each line ends with CR LF, and ParseBumpPairs removes the CR again, so the text reads back to
// the same pairs; the reserve is only a size hint.
std::string FormatBumpPairs(std::span<const MagicBumpPair> pairs) {
    std::string out;
    out.reserve(pairs.size() * 12);
    for (const MagicBumpPair& p : pairs) {
        out += std::to_string(p.first);
        out += ',';
        out += std::to_string(p.second);
        out += "\r\n";
    }
    return out;
}

EditableMagicRecord::EditableMagicRecord(MagicRecordValues record) : record_(std::move(record)) {}

std::int32_t EditableMagicRecord::Value(int line) const {
    CheckLine(line);
    return record_.values[static_cast<std::size_t>(line - 1)];
}

// A single value goes through SetValues, so it gets the same checks and the same rule that an
// unchanged value adds no step.
std::optional<Refusal> EditableMagicRecord::SetValue(int line, std::int64_t value) {
    const std::pair<int, std::int64_t> one{line, value};
    return SetValues(std::span(&one, 1));
}

std::optional<Refusal>
EditableMagicRecord::SetValues(std::span<const std::pair<int, std::int64_t>> lineValues) {
    std::map<int, std::int32_t> wanted; // the last value of each line, lines ascending
    for (const auto& [line, value] : lineValues) {
        if (line < 1 || line > static_cast<int>(kMagicValueLines))
            return NoValueLine(line);
        const MagicValueRange r = RangeOfLine(line);
        if (value < r.min || value > r.max)
            return ValueRefused(line, std::to_string(value));
        wanted[line] = static_cast<std::int32_t>(value);
    }
    ValuesStep step;
    for (const auto& [line, value] : wanted) {
        const std::int32_t old = record_.values[static_cast<std::size_t>(line - 1)];
        if (old == value)
            continue;
        step.lines.push_back(line);
        step.before.push_back(old);
        step.after.push_back(value);
    }
    if (step.lines.empty())
        return std::nullopt;
    Push(std::move(step));
    return std::nullopt;
}

// The order is position, then storable, then unchanged; the message gives the index counted from 1
// and the table size.
std::optional<Refusal> EditableMagicRecord::SetBump(std::size_t index, MagicBumpPair pair) {
    if (index >= record_.bumps.size())
        return Refusal(Format(msg::kNoBumpPair, static_cast<unsigned long long>(index) + 1,
                              static_cast<unsigned long long>(record_.bumps.size())));
    if (auto refused = CheckPairs(std::span(&pair, 1)))
        return refused;
    if (record_.bumps[index] == pair)
        return std::nullopt;
    Push(SetBumpStep{index, record_.bumps[index], pair});
    return std::nullopt;
}

// Both the position and the pairs are checked before the empty case, so a bad position is refused
// even when there are no pairs.
std::optional<Refusal> EditableMagicRecord::InsertBumps(std::size_t before,
                                                        std::span<const MagicBumpPair> pairs) {
    if (before > record_.bumps.size())
        return Refusal(Format(msg::kBumpInsertPastEnd, static_cast<unsigned long long>(before) + 1,
                              static_cast<unsigned long long>(record_.bumps.size())));
    if (auto refused = CheckPairs(pairs))
        return refused;
    if (pairs.empty())
        return std::nullopt;
    Push(InsertStep{before, {pairs.begin(), pairs.end()}});
    return std::nullopt;
}

// The indices are sorted, made unique, and cut at the first index not below the size. For example,
// with 4 pairs, {5,1,1,3} becomes {1,3,5} and then {1,3}. The removed pairs are copied in that
// order before the step runs, so undo can put them back.
void EditableMagicRecord::RemoveBumps(std::vector<std::size_t> indices) {
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::lower_bound(indices.begin(), indices.end(), record_.bumps.size()),
                  indices.end());
    if (indices.empty())
        return;
    RemoveStep step;
    step.pairs.reserve(indices.size());
    for (std::size_t i : indices)
        step.pairs.push_back(record_.bumps[i]);
    step.indices = std::move(indices);
    Push(std::move(step));
}

// The step holds the new table; Apply swaps it with the current one, so afterwards the step holds
// the old table, and each later Apply swaps them back.
std::optional<Refusal> EditableMagicRecord::ReplaceBumps(std::vector<MagicBumpPair> pairs) {
    if (auto refused = CheckPairs(pairs))
        return refused;
    if (pairs == record_.bumps)
        return std::nullopt;
    Push(ReplaceStep{std::move(pairs)});
    return std::nullopt;
}

// Ids start at 1 and only grow, so 0 can stand for an empty undo stack. Emptying redo_ means that
// undone steps are lost once a new edit is pushed.
void EditableMagicRecord::Push(decltype(Step::what) what) {
    Step step{std::move(what), nextId_++};
    Apply(step, true);
    undo_.push_back(std::move(step));
    redo_.clear();
}

// The step keeps its id on the redo stack, so redoing it restores the same id that Modified
// compares.
std::optional<MagicChange> EditableMagicRecord::Undo() {
    if (undo_.empty())
        return std::nullopt;
    Step step = std::move(undo_.back());
    undo_.pop_back();
    MagicChange change = Apply(step, false);
    redo_.push_back(std::move(step));
    return change;
}

std::optional<MagicChange> EditableMagicRecord::Redo() {
    if (redo_.empty())
        return std::nullopt;
    Step step = std::move(redo_.back());
    redo_.pop_back();
    MagicChange change = Apply(step, true);
    undo_.push_back(std::move(step));
    return change;
}

// For example: an edit (id 1), then MarkSaved, then another edit (id 2) is modified; one Undo puts
// id 1 back on top, and the record is unmodified again.
bool EditableMagicRecord::Modified() const {
    return (undo_.empty() ? 0 : undo_.back().id) != savedId_;
}

void EditableMagicRecord::MarkSaved() {
    savedId_ = undo_.empty() ? 0 : undo_.back().id;
}

// One method serves both directions; the step is taken non-const because a ReplaceStep swaps its
// stored table.
MagicChange EditableMagicRecord::Apply(Step& step, bool forward) {
    std::vector<MagicBumpPair>& bumps = record_.bumps;
    auto insertAt = [&](std::size_t first, const std::vector<MagicBumpPair>& pairs) {
        bumps.insert(bumps.begin() + static_cast<std::ptrdiff_t>(first), pairs.begin(),
                     pairs.end());
    };
    auto eraseAt = [&](std::size_t first, std::size_t count) {
        const auto at = bumps.begin() + static_cast<std::ptrdiff_t>(first);
        bumps.erase(at, at + static_cast<std::ptrdiff_t>(count));
    };

    if (auto* v = std::get_if<ValuesStep>(&step.what)) {
        const std::vector<std::int32_t>& values = forward ? v->after : v->before;
        for (std::size_t k = 0; k < v->lines.size(); ++k)
            record_.values[static_cast<std::size_t>(v->lines[k] - 1)] = values[k];
        return {MagicChange::Kind::Values, v->lines};
    }
    if (auto* s = std::get_if<SetBumpStep>(&step.what)) {
        bumps[s->index] = forward ? s->after : s->before;
        return {MagicChange::Kind::BumpsSet, {}, s->index, 1};
    }
    // Undoing an insertion erases exactly as many pairs as were inserted, starting at first.
    if (auto* in = std::get_if<InsertStep>(&step.what)) {
        if (forward) {
            insertAt(in->first, in->pairs);
            return {MagicChange::Kind::BumpsInserted, {}, in->first, in->pairs.size()};
        }
        eraseAt(in->first, in->pairs.size());
        return {MagicChange::Kind::BumpsRemoved, {}, in->first, in->pairs.size()};
    }
    if (auto* rm = std::get_if<RemoveStep>(&step.what)) {
        const std::size_t first = rm->indices.front();
        const std::size_t count = rm->indices.size();
        // When the indices are contiguous, a single erase or insert is enough, and the view is
        // told exactly which range moved.
        if (Contiguous(rm->indices)) {
            if (forward) {
                eraseAt(first, count);
                return {MagicChange::Kind::BumpsRemoved, {}, first, count};
            }
            insertAt(first, rm->pairs);
            return {MagicChange::Kind::BumpsInserted, {}, first, count};
        }
        // Rebuilt in one pass from the first index touched.
        std::vector<MagicBumpPair> rebuilt;
        // Going forward, the current table is walked and the positions in indices are skipped:
        // with 5 pairs and {1,3}, pairs 0, 2 and 4 are kept.
        if (forward) {
            rebuilt.reserve(bumps.size() - count);
            std::size_t next = 0;
            for (std::size_t i = 0; i < bumps.size(); ++i) {
                if (next < count && rm->indices[next] == i)
                    ++next;
                else
                    rebuilt.push_back(bumps[i]);
            }
        } else {
            // Going back, the table as it was before removal is rebuilt position by position,
            // putting each stored pair at its index. For example, [a,c,e] with {1,3} and [b,d]
            // gives [a,b,c,d,e].
            rebuilt.reserve(bumps.size() + count);
            std::size_t next = 0, kept = 0;
            for (std::size_t i = 0; i < bumps.size() + count; ++i) {
                if (next < count && rm->indices[next] == i)
                    rebuilt.push_back(rm->pairs[next++]);
                else
                    rebuilt.push_back(bumps[kept++]);
            }
        }
        bumps = std::move(rebuilt);
        // Only pairs from the first removed index onward can differ, so the change covers first to
        // the new end.
        return {MagicChange::Kind::BumpsReplaced, {}, first, bumps.size() - first};
    }
    // A ReplaceStep is the only alternative the branches above leave.
    auto& replace = std::get<ReplaceStep>(step.what);
    std::swap(bumps, replace.other);
    return {MagicChange::Kind::BumpsReplaced, {}, 0, bumps.size()};
}

// The fixed part is encoded in place, then 4 bytes per pair, then the terminator; unlike Compile,
// no tag goes in front.
fileio::Bytes EditableMagicRecord::RecordBytes() const {
    fileio::Bytes out(kMagicFixedSize);
    EncodeFixedPart(record_.values,
                    std::span<std::uint8_t, kMagicFixedSize>(out.data(), out.size()));
    out.reserve(kMagicMinRecordSize + 4 * record_.bumps.size());
    for (const MagicBumpPair& p : record_.bumps) {
        AppendU16(out, p.first);
        AppendU16(out, p.second);
    }
    AppendU16(out, kMagicTerminator);
    return out;
}
