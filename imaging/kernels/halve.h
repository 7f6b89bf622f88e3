// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// Halving packed RGB rows: each output pixel the rounded mean of its 2 x 2
// block, (sum + 2) / 4, and a last odd column the rounded mean of its two
// pixels. Output row 0 may lie over source row 0: each output pixel is written
// after its block is read, at or before the block's first byte, and nothing
// past the output row's end is written, so one ascending pass serves halving
// in place.
#include <cstdint>

// One output row of (w + 1) / 2 pixels from two source rows of w pixels.
using HalveRows = void(std::uint8_t* out, const std::uint8_t* top, const std::uint8_t* bottom, std::int32_t w);

HalveRows halve_rows_sse2;
// Eight output pixels a step; only where cpu_has_avx2().
HalveRows halve_rows_avx2;
