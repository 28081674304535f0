// UTF-8 as the program reads it: overlong forms, surrogates and code points
// past U+10FFFF are not valid.
#pragma once

#include <cstddef>
#include <string_view>

// The length of the UTF-8 sequence that starts at text[pos] (pos inside
// text), and its code point in c; 0 when it is not a valid sequence.
std::size_t DecodeUtf8(std::string_view text, std::size_t pos, char32_t& c);

bool IsValidUtf8(std::string_view text);
