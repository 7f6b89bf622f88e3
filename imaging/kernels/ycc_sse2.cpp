// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's colour conversion and chroma averages, four floats a
// register: a lane of an SSE2 register adds and multiplies floats exactly as
// the scalar SSE code of the library does, so the results agree to the bit.
// No fused multiply-add: it rounds once where the library rounds twice.
#include "jpeg_writer_kernels.h"

#include <cstddef>
#include <cstring>

#include <emmintrin.h>

namespace {

// The helpers below run once or more per block; GCC would call some of them
// and pass their vectors through memory.
#define KERNEL_HELPER __attribute__((always_inline)) inline

// Level-shifted Y, U and V of four pixels, term by term as the library
// writes them: +0.299f*r + 0.587f*g + 0.114f*b - 128, and so on. g comes as
// g * 256 and b as b * 65536 (the bytes where a packed pixel holds them) and
// their factors scaled down as much: a power of two scales a float exactly,
// so each product, and so its rounding, is the library's.
KERNEL_HELPER void ycc_of_four(__m128i r, __m128i g_256, __m128i b_65536, float* Y, float* U, float* V)
{
    const float g_scale = 1.0f / 256;
    const float b_scale = 1.0f / 65536;
    const __m128 rf = _mm_cvtepi32_ps(r);
    const __m128 gf = _mm_cvtepi32_ps(g_256);
    const __m128 bf = _mm_cvtepi32_ps(b_65536);
    const __m128 y = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.29900f), rf),
                                                      _mm_mul_ps(_mm_set1_ps(0.58700f * g_scale), gf)),
                                           _mm_mul_ps(_mm_set1_ps(0.11400f * b_scale), bf)),
                                _mm_set1_ps(128.0f));
    const __m128 u = _mm_add_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(-0.16874f), rf),
                                           _mm_mul_ps(_mm_set1_ps(0.33126f * g_scale), gf)),
                                _mm_mul_ps(_mm_set1_ps(0.50000f * b_scale), bf));
    const __m128 v = _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(0.50000f), rf),
                                           _mm_mul_ps(_mm_set1_ps(0.41869f * g_scale), gf)),
                                _mm_mul_ps(_mm_set1_ps(0.08131f * b_scale), bf));
    _mm_storeu_ps(Y, y);
    _mm_storeu_ps(U, u);
    _mm_storeu_ps(V, v);
}

std::int32_t load32(const std::uint8_t* p)
{
    std::int32_t word;
    std::memcpy(&word, p, 4);
    return word;
}

// The pixels at byte offset from of four rows, one per lane. Packed pixels
// (3 or 4 bytes, red first) are read as 32 bits, so with 3 bytes one more
// byte must follow; any other layout a byte at a time.
template <bool PACKED>
KERNEL_HELPER void ycc_of_four_rows(const std::uint8_t* const* rows, int from, int comp, float* Y, float* U, float* V)
{
    if (PACKED) {
        const __m128i px = _mm_setr_epi32(load32(rows[0] + from), load32(rows[1] + from), load32(rows[2] + from),
                                          load32(rows[3] + from));
        ycc_of_four(_mm_and_si128(px, _mm_set1_epi32(0xFF)), _mm_and_si128(px, _mm_set1_epi32(0xFF00)),
                    _mm_and_si128(px, _mm_set1_epi32(0xFF0000)), Y, U, V);
        return;
    }
    const int ofs_g = comp > 2 ? 1 : 0;
    const int ofs_b = comp > 2 ? 2 : 0;
    alignas(16) std::int32_t r[4];
    alignas(16) std::int32_t g[4];
    alignas(16) std::int32_t b[4];
    for (int k = 0; k < 4; ++k) {
        const std::uint8_t* px = rows[k] + from;
        r[k] = px[0];
        g[k] = px[ofs_g] << 8;
        b[k] = px[ofs_b] << 16;
    }
    ycc_of_four(_mm_load_si128(reinterpret_cast<const __m128i*>(r)), _mm_load_si128(reinterpret_cast<const __m128i*>(g)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(b)), Y, U, V);
}

// The block's columns, four rows at a time, into the block layout; columns
// from inside on repeat the last one inside.
template <bool PACKED>
void ycc_of_block(const std::uint8_t* const* rows, int comp, int inside, int size, float* Y, float* U, float* V)
{
    for (int top = 0; top < size; top += 4) {
        const int quadrant_row = (top / 8) * 8 * size + top % 8;
        for (int col = 0; col < size; ++col) {
            const int pos = quadrant_row + (col / 8) * 8 + (col % 8) * size;
            const int from = (col < inside ? col : inside - 1) * comp;
            ycc_of_four_rows<PACKED>(rows + top, from, comp, Y + pos, U + pos, V + pos);
        }
    }
}

} // namespace

void jpeg_block_to_ycc_sse2(const std::uint8_t* data, int width, int height, int comp, int flip, int x, int y,
                            int size, float* Y, float* U, float* V)
{
    const int inside = x + size <= width ? size : width - x;
    const std::uint8_t* rows[16];
    bool holds_last_row = false;
    for (int row = 0; row < size; ++row) {
        // Rows past the image repeat its last row, columns its last column.
        const int clamped = y + row < height ? y + row : height - 1;
        const int source_row = flip ? height - 1 - clamped : clamped;
        rows[row] = data + (static_cast<std::size_t>(source_row) * width + x) * comp;
        holds_last_row = holds_last_row || source_row == height - 1;
    }
    // The image's last pixel in memory is the one without a byte after it.
    const bool ends_image = x + inside == width && holds_last_row;
    if (comp == 4 || (comp == 3 && !ends_image)) {
        ycc_of_block<true>(rows, comp, inside, size, Y, U, V);
    } else {
        ycc_of_block<false>(rows, comp, inside, size, Y, U, V);
    }
}

void jpeg_subsample_chroma_sse2(const float* block16, float* block8)
{
    const __m128 quarter = _mm_set1_ps(0.25f);
    // Output rows 0-3 come from the top quadrants, 4-7 from the bottom ones.
    for (int half = 0; half < 2; ++half) {
        for (int col = 0; col < 8; ++col) {
            const float* left = block16 + half * 128 + (col / 4) * 8 + (col % 4) * 32;
            const float* right = left + 16;
            const __m128 l0 = _mm_loadu_ps(left);
            const __m128 l1 = _mm_loadu_ps(left + 4);
            const __m128 r0 = _mm_loadu_ps(right);
            const __m128 r1 = _mm_loadu_ps(right + 4);
            // (left + right + below-left + below-right) * 0.25f, in that order.
            const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_shuffle_ps(l0, l1, _MM_SHUFFLE(2, 0, 2, 0)),
                                                                _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(2, 0, 2, 0))),
                                                     _mm_shuffle_ps(l0, l1, _MM_SHUFFLE(3, 1, 3, 1))),
                                          _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(3, 1, 3, 1)));
            _mm_storeu_ps(block8 + col * 8 + half * 4, _mm_mul_ps(sum, quarter));
        }
    }
}
