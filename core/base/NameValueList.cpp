/*
 * Stores the entries back to back in text_, with ends_ holding the offset just past each one, so
 * entry i runs from Start(i) (the previous end, or 0) to ends_[i]. Every change keeps ends_
 * non-decreasing and in step with text_: appends push the new total length, while deletions and
 * replacements shift every end after the changed entry. Name lookups split an entry at its first
 * "=" and compare names with SameTextIgnoringCase. FirstNamesakes hashes each name once so that
 * ForEachStored can give every entry its first namesake's value without searching the list per
 * entry. Offsets are 32-bit, so any growth past that range raises std::bad_alloc.
 */
#include "core/base/NameValueList.h"

#include <algorithm>
#include <limits>
#include <new>
#include <random>
#include <stdexcept>

namespace {

// Hashes of names are seeded once per run, so that no list written in
// advance can make them collide.
std::uint64_t HashSeed() {
    // The lambda runs only on the first call; if random_device throws, a fixed seed is used
    // instead and hashing still works, though not seeded per run.
    static const std::uint64_t seed = [] {
        try {
            std::random_device device;
            // Two draws fill the 64-bit seed: the first is shifted into the high half and the
            // second is XORed into the low half.
            return (std::uint64_t{device()} << 32) ^ device();
        } catch (const std::exception&) {
            return std::uint64_t{0x5D1CE4E5B9BF5847u};
        }
    }();
    return seed;
}

// The name of an entry when it has a "=".
bool NameIn(std::string_view entry, std::string_view& name) {
    // Only the first "=" splits, so for "a=b=c" the name is "a" and "b=c" stays with the value.
    const auto eq = entry.find('=');
    // On false, name is left as it was, so callers must not read it.
    if (eq == std::string_view::npos)
        return false;
    name = entry.substr(0, eq);
    return true;
}

} // namespace

// shrink_to_fit asks both buffers to release their memory, so a huge list does not keep its
// capacity after being cleared.
void NameValueList::Clear() {
    text_.clear();
    text_.shrink_to_fit();
    ends_.clear();
    ends_.shrink_to_fit();
}

void NameValueList::Add(std::string_view s) {
    // Written as the maximum minus the current size so the test itself cannot overflow; every
    // append passes this check, so text_.size() stays within 32 bits.
    if (s.size() > std::numeric_limits<std::uint32_t>::max() - text_.size())
        throw std::bad_alloc();
    text_.append(s);
    // The new end is the total text length; for example, adding "ab" to 5 bytes of text pushes 7.
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void NameValueList::Reserve(std::size_t entries, std::size_t text) {
    // Both counts are added on top of what is already stored.
    ends_.reserve(ends_.size() + entries);
    text_.reserve(text_.size() + text);
}

void NameValueList::AddPair(std::string_view name, std::string_view value) {
    // The extra 1 counts the "=" written between name and value.
    if (name.size() + value.size() + 1 > std::numeric_limits<std::uint32_t>::max() - text_.size())
        throw std::bad_alloc();
    text_.append(name);
    text_.push_back('=');
    text_.append(value);
    ends_.push_back(static_cast<std::uint32_t>(text_.size()));
}

void NameValueList::Delete(std::size_t i) {
    if (i >= ends_.size())
        throw std::out_of_range("NameValueList::Delete");
    const std::size_t start = Start(i);
    // The length fits in 32 bits because every end does.
    const std::uint32_t length = static_cast<std::uint32_t>(ends_[i] - start);
    text_.erase(start, length);
    ends_.erase(ends_.begin() + static_cast<std::ptrdiff_t>(i));
    // Each later end moves down by the removed length; for example, ends {3,7,10} with entry 1 (4
    // bytes) deleted become {3,6}.
    for (std::size_t k = i; k < ends_.size(); ++k)
        ends_[k] -= length;
}

std::string_view NameValueList::operator[](std::size_t i) const {
    if (i >= ends_.size())
        throw std::out_of_range("NameValueList::operator[]");
    const std::size_t start = Start(i);
    // An empty entry has equal start and end, so it gives an empty view.
    return std::string_view(text_).substr(start, ends_[i] - start);
}

bool NameValueList::NameOf(std::size_t i, std::string_view& name) const {
    // Goes through operator[], so an index out of range throws std::out_of_range.
    return NameIn((*this)[i], name);
}

std::string NameValueList::Names(std::size_t i) const {
    std::string_view name;
    // An entry without "=" gives an empty name, just like one that starts with "=".
    return NameOf(i, name) ? std::string(name) : std::string();
}

// Linear search in list order; entries without "=" are never matched, not even by an empty name.
long NameValueList::IndexOfName(std::string_view name) const {
    std::string_view own;
    for (std::size_t i = 0; i < ends_.size(); ++i)
        if (NameOf(i, own) && SameTextIgnoringCase(own, name))
            return static_cast<long>(i);
    return -1;
}

std::string NameValueList::Values(std::string_view name) const {
    const long i = IndexOfName(name);
    if (i < 0)
        return {};
    const std::string_view entry = (*this)[static_cast<std::size_t>(i)];
    // IndexOfName matches only entries that contain "=", so find cannot return npos here.
    return std::string(entry.substr(entry.find('=') + 1));
}

void NameValueList::SetValue(std::string_view name, std::string_view value) {
    const long i = IndexOfName(name);
    // An empty value removes only the first matching entry; any later namesakes stay.
    if (value.empty()) {
        if (i >= 0)
            Delete(static_cast<std::size_t>(i));
        return;
    }
    // The new entry takes the caller's spelling of the name, replacing the old entry's letter
    // case.
    std::string entry = std::string(name) + "=" + std::string(value);
    if (i < 0) {
        Add(entry);
        return;
    }
    const std::size_t k = static_cast<std::size_t>(i);
    const std::size_t start = Start(k);
    const std::size_t oldLength = ends_[k] - start;
    // Only growth is checked, since a shorter entry cannot exceed the limit.
    if (entry.size() > oldLength &&
        entry.size() - oldLength > std::numeric_limits<std::uint32_t>::max() - text_.size())
        throw std::bad_alloc();
    text_.replace(start, oldLength, entry);
    // Unsigned arithmetic wraps to the right offsets whichever way it grew.
    const std::uint32_t change = static_cast<std::uint32_t>(entry.size() - oldLength);
    // Starts at k so the replaced entry's own end moves too.
    for (std::size_t j = k; j < ends_.size(); ++j)
        ends_[j] += change;
}

std::size_t NameValueList::RemoveAllNamed(std::string_view name) {
    // Entries kept are moved down over the removed ones in one pass.
    std::size_t kept = 0;
    // write is where the next kept entry's text goes; start is where entry i begins in the old
    // text.
    std::size_t write = 0;
    std::size_t start = 0;
    std::string_view own;
    const std::size_t count = ends_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Reading ends_[i] before ends_[kept] is written is sound because kept never exceeds i.
        const std::size_t end = ends_[i];
        const std::string_view entry = std::string_view(text_).substr(start, end - start);
        if (!(NameIn(entry, own) && SameTextIgnoringCase(own, name))) {
            // Down over removed entries only: the source lies after the target.
            if (write != start)
                std::copy(text_.begin() + static_cast<std::ptrdiff_t>(start),
                          text_.begin() + static_cast<std::ptrdiff_t>(end),
                          text_.begin() + static_cast<std::ptrdiff_t>(write));
            // For example, "a=1b=2a=3" with ends {3,6,9}, removing "a": "b=2" is copied to offset
            // 0, write becomes 3, ends_[0] becomes 3, "a=3" is skipped, and 2 is returned.
            write += end - start;
            ends_[kept++] = static_cast<std::uint32_t>(write);
        }
        start = end;
    }
    // Cuts off the leftover tail of the old text.
    text_.resize(write);
    ends_.resize(kept);
    return count - kept;
}

std::vector<std::uint32_t> NameValueList::FirstNamesakes() const {
    // The first entry of each name, in an open-addressing table keyed by the
    // hash of the folded name.
    struct Slot {
        std::uint32_t entryPlusOne = 0;
        std::uint32_t hash = 0;
    };
    // The size stays a power of two so hash & mask picks a slot; entryPlusOne 0 marks an empty
    // slot, which lets entry 0 be stored.
    std::vector<Slot> slots(16);
    std::size_t used = 0;
    const std::uint64_t seed = HashSeed();
    std::vector<std::uint32_t> firsts(ends_.size(), kNoEntry);
    std::string_view name, stored;
    // The slot for name, empty or holding its first entry.
    const auto find = [&](std::string_view n, std::uint32_t hash) -> Slot& {
        const std::size_t mask = slots.size() - 1;
        // Linear probing always stops, because the table is kept at most half full and so always
        // has an empty slot.
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots[at];
            if (slot.entryPlusOne == 0)
                return slot;
            // The stored hash is compared first to skip most name comparisons; the name is re-read
            // from its entry, not kept in the slot.
            if (slot.hash == hash && NameOf(slot.entryPlusOne - 1, stored) &&
                SameTextIgnoringCase(stored, n))
                return slot;
        }
    };
    bool bare = false; // an entry without a "=", which looks up the empty name
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        if (!NameOf(i, name)) {
            bare = true;
            continue;
        }
        // Only the low 32 bits of the seeded hash are kept, and both slot choice and the hash
        // comparison use them.
        const std::uint32_t hash = static_cast<std::uint32_t>(FoldedHash(name, seed));
        Slot& slot = find(name, hash);
        if (slot.entryPlusOne != 0) {
            // A later namesake records the index of the first one.
            firsts[i] = slot.entryPlusOne - 1;
            continue;
        }
        slot = {static_cast<std::uint32_t>(i + 1), hash};
        firsts[i] = static_cast<std::uint32_t>(i);
        // The table doubles once it is more than half full; for example, inserting the ninth name
        // grows it from 16 slots to 32.
        if (++used * 2 > slots.size()) {
            // The empty, larger table is swapped in, and old keeps the previous slots for
            // reinsertion.
            std::vector<Slot> old(slots.size() * 2);
            old.swap(slots);
            const std::size_t mask = slots.size() - 1;
            for (const Slot& s : old) {
                if (s.entryPlusOne == 0)
                    continue;
                // Reinsertion uses the stored hash, so no name is re-read or rehashed, and no
                // equality test is needed because the names are already distinct.
                std::size_t at = s.hash & mask;
                while (slots[at].entryPlusOne != 0)
                    at = (at + 1) & mask;
                slots[at] = s;
            }
        }
    }
    if (bare) {
        // The first entry named "" may come after the bare entries.
        const Slot& slot = find({}, static_cast<std::uint32_t>(FoldedHash({}, seed)));
        for (std::size_t i = 0; i < ends_.size(); ++i)
            if (!NameOf(i, name))
                firsts[i] = slot.entryPlusOne == 0 ? kNoEntry : slot.entryPlusOne - 1;
    }
    return firsts;
}

void NameValueList::ForEachStored(
    const std::function<void(std::string_view name, std::string_view value)>& f,
    const std::vector<std::uint32_t>* firsts) const {
    std::vector<std::uint32_t> own;
    // Without precomputed firsts, each call builds them, which costs one hashing pass; passing
    // them in lets repeated calls share that work.
    if (firsts == nullptr) {
        own = FirstNamesakes();
        firsts = &own;
    }
    std::string_view name;
    for (std::size_t i = 0; i < ends_.size(); ++i) {
        // A bare entry is reported with an empty name.
        if (!NameOf(i, name))
            name = {};
        std::string_view value;
        if ((*firsts)[i] != kNoEntry) {
            const std::string_view first = (*this)[(*firsts)[i]];
            // The value comes from the first namesake, so later namesakes report the first one's
            // value, not their own.
            value = first.substr(first.find('=') + 1);
        }
        f(name, value);
    }
}

std::vector<std::string> NameValueList::Items() const {
    std::vector<std::string> items;
    items.reserve(ends_.size());
    // Each view is copied into its own string, so the result stays valid after the list changes.
    for (std::size_t i = 0; i < ends_.size(); ++i)
        items.emplace_back((*this)[i]);
    return items;
}
