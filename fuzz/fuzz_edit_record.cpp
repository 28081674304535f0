// The editable record against a plain model of it. The input is a text, up to
// the first byte 0, then a program of edits.
//  - The text as a value typed for a line and as a pasted list of pairs: what
//    is taken lies in its range and is what the forgiving magic text rule
//    reads too; pairs taken are written and read back unchanged.
//  - The program's edits (values, pairs set, inserted, removed, replaced,
//    undo, redo, save) applied both to the record and to a model that keeps
//    a copy of every state: after each, the record, what can be undone and
//    redone, and whether it is modified agree with the model; its bytes read
//    back are the record.
#include "FuzzSupport.h"
#include "core/base/IntegerRule.h"
#include "core/magic/EditableMagicRecord.h"
#include "core/magic/MagicRecordValues.h"

#include <algorithm>
#include <set>
#include <string_view>

namespace {

// The range of each encoding, written out from the record's description.
MagicValueRange ModelRange(int line) {
    switch (GroupOfLine(line).encoding) {
    case MagicEncoding::PairWord:
        return {-151, 104};
    case MagicEncoding::BytePair:
        return {0, 255};
    case MagicEncoding::Unsigned16:
        return {0, 65535};
    case MagicEncoding::Signed32:
        break;
    }
    return {-2147483648LL, 2147483647LL};
}

class Program {
  public:
    explicit Program(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    bool AtEnd() const { return pos_ >= bytes_.size(); }
    std::uint8_t Byte() { return AtEnd() ? 0 : bytes_[pos_++]; }
    std::uint16_t Word() { return static_cast<std::uint16_t>(Byte() | Byte() << 8); }
    std::int64_t Value() {
        // Near the limits more often than not.
        const std::int64_t base[] = {0, -151, 104, 255, 65535, -2147483648LL, 2147483647LL, 0};
        const std::uint8_t b = Byte();
        return base[b & 7] + static_cast<std::int8_t>(Byte()) * ((b & 8) ? 1 : 65536);
    }
    MagicBumpPair Pair() {
        // 65535 now and then, to be refused.
        const auto word = [&] {
            const std::uint16_t w = Word();
            return w >= 0xFFF0 ? static_cast<std::uint16_t>(0xFFFF) : w;
        };
        return {word(), word()};
    }
    std::vector<MagicBumpPair> Pairs() {
        std::vector<MagicBumpPair> pairs(Byte() % 9);
        for (MagicBumpPair& p : pairs)
            p = Pair();
        return pairs;
    }

  private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

bool Storable(const std::vector<MagicBumpPair>& pairs) {
    return std::none_of(pairs.begin(), pairs.end(), [](const MagicBumpPair& p) {
        return p.first == 0xFFFF || p.second == 0xFFFF;
    });
}

void CheckText(std::string_view text, int line) {
    Refusable<std::int32_t> value = ParseValueForLine(line, text);
    if (value) {
        const MagicValueRange r = ModelRange(line);
        FUZZ_CHECK(*value >= r.min && *value <= r.max);
        std::string_view trimmed = text;
        while (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.front() == '\t'))
            trimmed.remove_prefix(1);
        FUZZ_CHECK(ParseMagicInteger(trimmed.substr(0, trimmed.find_last_not_of(" \t") + 1)) ==
                   *value);
    } else {
        FUZZ_CHECK(!value.refusal().Message().empty());
    }
    Refusable<std::vector<MagicBumpPair>> pairs = ParseBumpPairs(text);
    if (pairs) {
        FUZZ_CHECK(Storable(*pairs));
        Refusable<std::vector<MagicBumpPair>> again = ParseBumpPairs(FormatBumpPairs(*pairs));
        FUZZ_CHECK(again && *again == *pairs);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    const auto zero = std::find(input.begin(), input.end(), 0);
    const std::string_view text(reinterpret_cast<const char*>(data),
                                static_cast<std::size_t>(zero - input.begin()));
    CheckText(text, static_cast<int>(size % 139) + 1);
    if (zero == input.end())
        return 0;

    Program program(input.subspan(static_cast<std::size_t>(zero - input.begin()) + 1));
    EditableMagicRecord record;
    std::vector<MagicRecordValues> states{MagicRecordValues{}};
    std::size_t now = 0;
    std::ptrdiff_t saved = 0; // -1: the saved state can no longer be reached
    const auto step = [&](const MagicRecordValues& next) {
        states.resize(now + 1);
        if (saved > static_cast<std::ptrdiff_t>(now))
            saved = -1;
        states.push_back(next);
        ++now;
    };

    for (int ops = 0; !program.AtEnd() && ops < 400; ++ops) {
        MagicRecordValues next = states[now];
        std::vector<MagicBumpPair>& bumps = next.bumps;
        bool refused = false;
        switch (program.Byte() % 8) {
        case 0: {
            const int line = program.Byte() % 141; // 0 and 140 are no lines
            const std::int64_t value = program.Value();
            refused = line < 1 || line > 139 || value < ModelRange(line).min ||
                      value > ModelRange(line).max;
            FUZZ_CHECK(record.SetValue(line, value).has_value() == refused);
            if (!refused)
                next.values[static_cast<std::size_t>(line - 1)] = static_cast<std::int32_t>(value);
            break;
        }
        case 1: {
            const std::size_t index = program.Byte() % (bumps.size() + 2);
            const MagicBumpPair pair = program.Pair();
            refused = index >= bumps.size() || !Storable({pair});
            FUZZ_CHECK(record.SetBump(index, pair).has_value() == refused);
            if (!refused)
                bumps[index] = pair;
            break;
        }
        case 2: {
            const std::size_t before = program.Byte() % (bumps.size() + 2);
            const std::vector<MagicBumpPair> pairs = program.Pairs();
            refused = before > bumps.size() || !Storable(pairs);
            FUZZ_CHECK(record.InsertBumps(before, pairs).has_value() == refused);
            if (!refused)
                bumps.insert(bumps.begin() + static_cast<std::ptrdiff_t>(before), pairs.begin(),
                             pairs.end());
            break;
        }
        case 3: {
            std::vector<std::size_t> indices(program.Byte() % 6);
            for (std::size_t& i : indices)
                i = program.Byte() % (bumps.size() + 2);
            const std::set<std::size_t> gone(indices.begin(), indices.end());
            record.RemoveBumps(indices);
            std::vector<MagicBumpPair> kept;
            for (std::size_t i = 0; i < bumps.size(); ++i)
                if (!gone.count(i))
                    kept.push_back(bumps[i]);
            bumps = kept;
            break;
        }
        case 4: {
            std::vector<MagicBumpPair> pairs = program.Pairs();
            refused = !Storable(pairs);
            FUZZ_CHECK(record.ReplaceBumps(pairs).has_value() == refused);
            if (!refused)
                bumps = pairs;
            break;
        }
        case 5:
            FUZZ_CHECK(record.Undo().has_value() == (now > 0));
            if (now > 0)
                --now;
            refused = true; // no new step
            break;
        case 6:
            FUZZ_CHECK(record.Redo().has_value() == (now + 1 < states.size()));
            if (now + 1 < states.size())
                ++now;
            refused = true;
            break;
        case 7:
            record.MarkSaved();
            saved = static_cast<std::ptrdiff_t>(now);
            refused = true;
            break;
        }
        if (!refused && next != states[now])
            step(next);
        FUZZ_CHECK(record.Record() == states[now]);
        FUZZ_CHECK(record.CanUndo() == (now > 0));
        FUZZ_CHECK(record.CanRedo() == (now + 1 < states.size()));
        FUZZ_CHECK(record.Modified() == (saved != static_cast<std::ptrdiff_t>(now)));
    }
    const fileio::Bytes bytes = record.RecordBytes();
    FUZZ_CHECK(DecodeRecordValues(std::span(bytes).first(bytes.size() - 2)) == record.Record());
    return 0;
}
