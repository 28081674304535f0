// The 16-bit rotation of the track checksum's rotating sum.
#pragma once

#include <cstdint>

// The 16-bit value x rotated left by n bits (0 <= n < 16).
constexpr std::uint16_t Rol16(std::uint16_t x, unsigned n) {
    n &= 15;
    return n == 0 ? x : static_cast<std::uint16_t>((x << n) | (x >> (16 - n)));
}
