/*
 * Builds the benchmarks' inputs. The bytes come from a fixed-seed 64-bit Mersenne Twister, eight
 * per draw, low byte first, so every run sees the same data. One scratch folder is made on its
 * first use and is shared by the whole run.
 */
#include "BenchFiles.h"

#include <random>

fileio::Bytes PseudoRandomBytes(std::size_t n) {
    std::mt19937_64 rng(20260101);
    fileio::Bytes bytes(n);
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t v = rng();
        for (std::size_t k = 0; k < 8; ++k)
            bytes[i + k] = static_cast<std::uint8_t>(v >> (8 * k));
    }
    for (; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>(rng());
    return bytes;
}

const TempDir& BenchDir() {
    static const TempDir dir;
    return dir;
}
