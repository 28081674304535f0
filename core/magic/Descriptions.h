// The description table's shape: one text per value line of a magic record,
// printed after that line in a magic text file.
#pragma once

#include <array>
#include <cstddef>
#include <string>

inline constexpr int kDescriptionCount = 139;
inline constexpr std::size_t kDescriptionMaxLength = 255;

// Indexed 1 to kDescriptionCount; entry 0 is unused.
using DescriptionArray = std::array<std::string, kDescriptionCount + 1>;
