// Padding a text to a width, as the magic text's value column and the
// created files' track numbers are padded.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// text padded with the first character of fill (a blank when fill is empty)
// to width characters, on the right when right is true, else on the left.
std::string PadString(std::string_view text, std::size_t width, std::string_view fill, bool right);
