// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "fitting.h"

#include <bit>

#include <stb/stb_image_write.h>

#include "cpu_features.h"
#include "halve.h"
#include "ladder_pass.h"

namespace {

// The last output row of an image with an odd height: one source row.
void halve_one_row(std::uint8_t* out, const std::uint8_t* top, std::int32_t w)
{
    const std::int32_t pairs = w / 2;
    for (std::int32_t x = 0; x < pairs; ++x, out += 3, top += 6) {
        for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>((top[c] + top[c + 3] + 1u) >> 1);
    }
    if (w % 2 != 0) {
        for (int c = 0; c < 3; ++c) out[c] = top[c];
    }
}

} // namespace

void halve_in_place(std::uint8_t* pixels, std::int32_t* width, std::int32_t* height)
{
    const std::int32_t w = *width;
    const std::int32_t h = *height;
    const std::int32_t half_w = (w + 1) / 2;
    const std::int32_t half_h = (h + 1) / 2;
    const std::size_t row_bytes = static_cast<std::size_t>(w) * 3;
    const std::size_t half_row_bytes = static_cast<std::size_t>(half_w) * 3;
    // Output row y' starts at y' * half_row_bytes, never after source row 2y',
    // and within the row each output pixel lies at or before its block's first
    // pixel, so writing as we go never destroys a byte still to be read.
    HalveRows* const halve_rows = cpu_has_avx2() ? halve_rows_avx2 : halve_rows_sse2;
    const std::int32_t full = h / 2;
    for (std::int32_t y = 0; y < full; ++y) {
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * half_row_bytes;
        const std::uint8_t* top = pixels + static_cast<std::size_t>(2 * y) * row_bytes;
        halve_rows(out, top, top + row_bytes, w);
    }
    if (h % 2 != 0) {
        halve_one_row(pixels + static_cast<std::size_t>(full) * half_row_bytes,
                      pixels + static_cast<std::size_t>(2 * full) * row_bytes, w);
    }
    *width = half_w;
    *height = half_h;
}

int fit_ladder_pass(const std::uint8_t* pixels, std::int32_t width, std::int32_t height, unsigned rungs,
                    unsigned* put_off)
{
    rungs &= (1u << LADDER_RUNGS) - 1;
    if (rungs == 0) {
        *put_off = 0;
        return -1;
    }
    ladder_pass_begin(rungs);
    // Each rung's header and tables, from an encode at its quality that
    // stops before the first block.
    for (int k = 0; k < LADDER_RUNGS; ++k) {
        if ((rungs >> k & 1u) == 0) continue;
        ladder_pass.probing = k;
        stbi_write_jpg_to_func(ladder_write, &ladder_pass, width, height, 3, pixels, QUALITY_LADDER[k]);
    }
    // One encode over the image, at the first rung's quality, codes every
    // rung; it stops at the first row of blocks at which none is coded any
    // more.
    ladder_pass.probing = -1;
    const int finished = stbi_write_jpg_to_func(ladder_write, &ladder_pass, width, height, 3, pixels,
                                                QUALITY_LADDER[std::countr_zero(rungs)]);
    return ladder_pass_end(finished != 0, put_off);
}

bool fit_jpeg(std::uint8_t* pixels, std::int32_t width, std::int32_t height)
{
    for (;;) {
        // Every rung at this size, in as many passes as rungs are put off.
        unsigned rungs = (1u << LADDER_RUNGS) - 1;
        while (rungs != 0) {
            if (fit_ladder_pass(pixels, width, height, rungs, &rungs) >= 0) return true;
        }
        if (width == 1 && height == 1) return false;
        halve_in_place(pixels, &width, &height);
    }
}
