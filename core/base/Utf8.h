// UTF-8 as the program reads it: overlong forms, surrogates and code points
// past U+10FFFF are not valid.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The length of the UTF-8 sequence that starts at text[pos] (pos inside
// text), and its code point in c; 0 when it is not a valid sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

bool IsValidUtf8(std::string_view text);

// UTF-16 text, as Windows gives command-line arguments and file names, as the
// UTF-8 the program uses. An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);
// UTF-8 text as UTF-16 for the wide-character system calls. A byte that
// starts no valid sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
