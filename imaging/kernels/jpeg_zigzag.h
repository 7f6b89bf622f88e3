// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// The library's zigzag order, as tables shared by the DCT kernels and the
// Huffman coder (data only: no code is shared between instruction sets).
#include <cstdint>

struct JpegZigzag {
    // Zigzag position to natural (row by row) position.
    std::uint8_t natural_of[64];
    // A mask of natural positions moved to zigzag positions a row at a time:
    // bits_of[r][v] has the zigzag bit of natural position 8r + c set for
    // each bit c of v.
    std::uint64_t bits_of[8][256];
};
extern const JpegZigzag jpeg_zigzag;

// Every file that includes this gets its own copy (internal linkage), so an
// AVX2 file's copy is never called from SSE2 code.
namespace {

// The mask of natural positions natural_mask (bit 8r + c for row r, column
// c) in zigzag order.
__attribute__((always_inline)) inline std::uint64_t zigzag_mask(std::uint64_t natural_mask)
{
    std::uint64_t mask = 0;
    for (int r = 0; r < 8; ++r) mask |= jpeg_zigzag.bits_of[r][(natural_mask >> (8 * r)) & 255];
    return mask;
}

} // namespace
