// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "jpeg_zigzag.h"

namespace {

// Natural order to zigzag position, as the library numbers it.
constexpr std::uint8_t ZIGZAG[64] = {0,  1,  5,  6,  14, 15, 27, 28, 2,  4,  7,  13, 16, 26, 29, 42,
                                     3,  8,  12, 17, 25, 30, 41, 43, 9,  11, 18, 24, 31, 40, 44, 53,
                                     10, 19, 23, 32, 39, 45, 52, 54, 20, 22, 33, 38, 46, 51, 55, 60,
                                     21, 34, 37, 47, 50, 56, 59, 61, 35, 36, 48, 49, 57, 58, 62, 63};

constexpr JpegZigzag tables()
{
    JpegZigzag t{};
    for (int j = 0; j < 64; ++j) t.natural_of[ZIGZAG[j]] = static_cast<std::uint8_t>(j);
    for (int r = 0; r < 8; ++r) {
        for (int v = 0; v < 256; ++v) {
            for (int c = 0; c < 8; ++c) {
                if ((v >> c) & 1) t.bits_of[r][v] |= std::uint64_t{1} << ZIGZAG[8 * r + c];
            }
        }
    }
    return t;
}

} // namespace

// Computed by the compiler: the header's extern declaration gives it external linkage.
constexpr JpegZigzag jpeg_zigzag = tables();
