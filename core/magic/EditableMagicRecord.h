// A magic record being edited: its 139 values and its bump pairs, changed one
// checked step at a time, with undo and redo.
//
// Every value is kept inside the range its slot can hold (RangeOfLine), and no
// bump word is 65535, the word at which the game ends the stored bump table.
// So the bytes of the record (RecordBytes) are exactly what the magic text
// compiler gives for the text the writer makes of them.
//
// The parsers below are strict: the text typed for a value is one whole
// number, never the digits before the first stray character as the magic text
// compiler reads it.
#pragma once

#include "core/base/Refusal.h"
#include "core/file/FileIO.h"
#include "core/magic/MagicRecordValues.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

// The range a value line can hold, from the layout table: -151..104 for a
// pair word (A, C), 0..255 for group E's bytes, 0..65535 for an unsigned
// 16-bit slot, INT32_MIN..INT32_MAX for a signed 32-bit one.
struct MagicValueRange {
    std::int64_t min;
    std::int64_t max;
};
// line must be 1 to 139.
MagicValueRange RangeOfLine(int line);
inline constexpr std::uint16_t kMaxBumpWord = 0xFFFE; // 65535 ends the table

// The value typed for line: the whole text must be one number (spellings as
// the magic text's: decimal with a sign, $hex, 0x..; blanks around allowed),
// inside RangeOfLine(line). Refused with the line and its range otherwise
// ("12x", "abc", "", 70000 in an unsigned 16-bit slot ...). A hexadecimal
// spelling is the 32 bits it gives, as in a magic text file: $FFFFFFFF is -1.
Refusable<std::int32_t> ParseValueForLine(int line, std::string_view text);
// The same for a bump word (0..65534; 65535 refused with why).
Refusable<std::uint16_t> ParseBumpWord(std::string_view text);
// Lines "a,b" (blank lines skipped, CR LF or LF, a UTF-8 byte order mark at
// the start ignored) as pairs; refused naming the first bad line. This is the
// paste format and the --bumps file format.
Refusable<std::vector<MagicBumpPair>> ParseBumpPairs(std::string_view text);
// The pairs as lines "a,b", each ended by CR LF as in a magic text file (and
// read back by ParseBumpPairs); empty for no pairs.
std::string FormatBumpPairs(std::span<const MagicBumpPair> pairs);

// What one change touched, so that a view can update just that.
//   Values:        the lines whose values changed (ascending).
//   BumpsSet:      pairs first .. first + count - 1 changed in place.
//   BumpsInserted: count pairs inserted at first.
//   BumpsRemoved:  count pairs removed from first (contiguous).
//   BumpsReplaced: the table from first on is new (a removal or insertion of
//                  pairs that were not contiguous, or a whole new table);
//                  count is how many pairs it now holds from first.
struct MagicChange {
    enum class Kind { Values, BumpsSet, BumpsInserted, BumpsRemoved, BumpsReplaced };
    Kind kind;
    std::vector<int> lines;
    std::size_t first = 0;
    std::size_t count = 0;
};

class EditableMagicRecord {
  public:
    // The record as given. One decoded from a stored table whose terminator
    // fell on the second word of a pair holds that pair as it was read (its
    // word 65535 included), so that its bytes stay as they were until the
    // pair is changed.
    explicit EditableMagicRecord(MagicRecordValues record = {});
    const MagicRecordValues& Record() const { return record_; }
    std::int32_t Value(int line) const; // line 1 to 139
    const std::vector<MagicBumpPair>& Bumps() const { return record_.bumps; }

    // Each call is one step of undo. A refusal changes nothing; a call that
    // changes nothing (the value already there, no pairs) adds no step.
    std::optional<Refusal> SetValue(int line, std::int64_t value);
    // All or none; a line named twice takes its last value.
    std::optional<Refusal> SetValues(std::span<const std::pair<int, std::int64_t>> lineValues);
    std::optional<Refusal> SetBump(std::size_t index, MagicBumpPair pair);
    // before == size appends.
    std::optional<Refusal> InsertBumps(std::size_t before, std::span<const MagicBumpPair> pairs);
    // Any order; duplicates and indices past the end are ignored.
    void RemoveBumps(std::vector<std::size_t> indices);
    std::optional<Refusal> ReplaceBumps(std::vector<MagicBumpPair> pairs);
    // A MagicBumpPair holding 65535 in either word is refused by every bump call.

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    std::optional<MagicChange> Undo(); // what changed back; nothing when none
    std::optional<MagicChange> Redo();
    // Changes since MarkSaved (or construction): counts undo/redo moves, so
    // undoing back to the saved state is clean again.
    bool Modified() const;
    void MarkSaved();

    // The record's bytes (no tag): fixed part, pairs, terminator 0xFFFF;
    // exactly what compiling FormatMagicText(bytes) gives after its tag.
    fileio::Bytes RecordBytes() const;

  private:
    // A step holds what is needed to apply it both ways; never a copy of the
    // whole table unless the step replaced the whole table.
    struct ValuesStep {
        std::vector<int> lines; // ascending
        std::vector<std::int32_t> before, after;
    };
    struct SetBumpStep {
        std::size_t index;
        MagicBumpPair before, after;
    };
    struct InsertStep {
        std::size_t first;
        std::vector<MagicBumpPair> pairs;
    };
    struct RemoveStep {
        std::vector<std::size_t> indices; // ascending, in the table before the removal
        std::vector<MagicBumpPair> pairs; // the pairs removed, in that order
    };
    struct ReplaceStep {
        std::vector<MagicBumpPair> other; // the table the step swaps with the current one
    };
    struct Step {
        std::variant<ValuesStep, SetBumpStep, InsertStep, RemoveStep, ReplaceStep> what;
        std::uint64_t id;
    };

    void Push(decltype(Step::what) what);
    MagicChange Apply(Step& step, bool forward);

    MagicRecordValues record_;
    std::vector<Step> undo_, redo_;
    std::uint64_t nextId_ = 1;
    std::uint64_t savedId_ = 0; // the id on top of undo_ when saved; 0: empty
};
