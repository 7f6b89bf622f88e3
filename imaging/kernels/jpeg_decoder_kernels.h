// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// The JPEG decoder's kernels on AVX2 registers, which the patch
// jpeg-kernels-from-the-includer lets the program put in place of
// stb_image's SSE2 ones. Each gives exactly the bytes of its SSE2 twin: the
// same integer operations on each pixel, only more pixels an instruction.
#include <cstdint>

// The kernels' types, as the decoder's record holds them.
using JpegIdct = void(std::uint8_t* out, int out_stride, short data[64]);
using JpegIdctPair = void(std::uint8_t* out0, int stride0, std::uint8_t* out1, int stride1, short data0[64],
                          short data1[64]);
using JpegYccToRgb = void(std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          int count, int step);
using JpegUpsampleHv2 = std::uint8_t*(std::uint8_t* out, std::uint8_t* in_near, std::uint8_t* in_far, int w, int hs);

// The inverse DCT of two blocks of dequantised coefficients: data0's block
// to out0, rows stride0 bytes apart, data1's to out1, rows stride1 apart
// (8 pixels right of out0 in one plane, or in another component's plane).
// Writes the 8 x 8 bytes of each and nothing else; the two must not overlap.
void jpeg_idct_pair_avx2(std::uint8_t* out0, int stride0, std::uint8_t* out1, int stride1, short data0[64],
                         short data1[64]);

// count pixels of Y, Cb and Cr rows to RGB (step 3) or RGBA (step 4) at out.
void jpeg_ycc_to_rgb_avx2(std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          int count, int step);

// The 2 x 2 "fancy" upsampling of one output row: w chroma samples of the
// nearer row and the farther one to 2 * w bytes at out. Returns out.
std::uint8_t* jpeg_upsample_hv2_avx2(std::uint8_t* out, std::uint8_t* in_near, std::uint8_t* in_far, int w, int hs);

// The decoder's kernels for this processor, once a decode: the AVX2 ones
// where the processor has AVX2, else those the library chose are left. The
// single-block IDCT stays the library's.
void choose_jpeg_decoder_kernels(JpegIdct** idct, JpegYccToRgb** ycc_to_rgb, JpegUpsampleHv2** upsample_hv2,
                                 JpegIdctPair** idct_pair);
