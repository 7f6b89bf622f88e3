// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The library's functions stay private to this unit.
#include "plain_decoder_kernels.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#include <stb-plain/stb_image.h>

// Forwards the coefficient block unchanged to the library's SIMD inverse DCT, which writes 8 rows
// of 8 bytes, out_stride apart.
void plain_idct(std::uint8_t* out, int out_stride, short data[64])
{
    stbi__idct_simd(out, out_stride, data);
}

void plain_ycc_to_rgb(std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                      int count, int step)
{
    // count pixels are converted, and step is the number of output bytes per pixel.
    stbi__YCbCr_to_RGB_simd(out, y, cb, cr, count, step);
}

std::uint8_t* plain_upsample_hv2(std::uint8_t* out, std::uint8_t* in_near, std::uint8_t* in_far, int w)
{
    // The trailing 2 is the library's horizontal-factor argument.
    return stbi__resample_row_hv_2_simd(out, in_near, in_far, w, 2);
}
