// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// stb_image's own SSE2 kernels of the JPEG decoder, from the header as Debian
// ships it, to hold the program's kernels to.
#include <cstdint>

// stbi__idct_simd: data 16-byte aligned.
void plain_idct(std::uint8_t* out, int out_stride, short data[64]);
// stbi__YCbCr_to_RGB_simd: SSE2 for step 4, the scalar loop for step 3.
void plain_ycc_to_rgb(std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                      int count, int step);
// stbi__resample_row_hv_2_simd.
std::uint8_t* plain_upsample_hv2(std::uint8_t* out, std::uint8_t* in_near, std::uint8_t* in_far, int w);
