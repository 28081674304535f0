// An ordered, unsorted list of "name=value" strings; duplicates allowed.
// Names are compared without regard to letter case (CaseFold.h): as UTF-8
// when they are valid UTF-8, else as the Windows Western code page (1252),
// in which older track files store their text.
//
// A GP4info block read from a file may hold millions of entries, so the list
// keeps all of them in one buffer with one offset each (a few bytes beyond
// their text), and the operations that look at every entry (ForEachStored,
// RemoveAllNamed) take time linear in the list's size.
#pragma once

#include "core/base/CaseFold.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class NameValueList {
  public:
    std::size_t Count() const { return ends_.size(); }
    void Clear();
    // Appends s. A list beyond 4 GiB of text raises std::bad_alloc.
    void Add(std::string_view s);
    // Makes room for entries more entries of text bytes in all.
    void Reserve(std::size_t entries, std::size_t text);
    // Appends name + "=" + value.
    void AddPair(std::string_view name, std::string_view value);
    void Delete(std::size_t i);
    // Entry i; the view lasts until the list is next changed.
    std::string_view operator[](std::size_t i) const;

    // The text of entry i before its first "="; empty when it has none.
    std::string Names(std::size_t i) const;
    // The first entry with a "=" whose name equals name, or -1.
    long IndexOfName(std::string_view name) const;
    // The text after the name and its "=", or empty.
    std::string Values(std::string_view name) const;
    // Replaces the entry by name + "=" + value, appends it when there is none,
    // and removes it when value is empty.
    void SetValue(std::string_view name, std::string_view value);

    // Removes every entry with a "=" whose name equals name; gives back how
    // many there were.
    std::size_t RemoveAllNamed(std::string_view name);
    // For each entry, the index of the entry whose value Values(Names(i))
    // gives (its first namesake with a "="), or kNoEntry when there is none.
    // Each name is hashed once.
    static constexpr std::uint32_t kNoEntry = 0xFFFFFFFFu;
    std::vector<std::uint32_t> FirstNamesakes() const;
    // Calls f for each entry in order with Names(i) and Values(Names(i)), as a
    // writer stores the list: of names equal but for letter case, each one
    // with the value of the first. firsts: FirstNamesakes(), when known.
    void ForEachStored(const std::function<void(std::string_view name, std::string_view value)>& f,
                       const std::vector<std::uint32_t>* firsts = nullptr) const;

    // A copy of the entries.
    std::vector<std::string> Items() const;
    bool operator==(const NameValueList& other) const {
        return text_ == other.text_ && ends_ == other.ends_;
    }

  private:
    std::size_t Start(std::size_t i) const { return i == 0 ? 0 : ends_[i - 1]; }
    // The name of entry i when it has a "=".
    bool NameOf(std::size_t i, std::string_view& name) const;

    std::string text_;                // the entries back to back
    std::vector<std::uint32_t> ends_; // where each entry ends in text_
};
