// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's colour conversion and chroma averages, eight floats a
// register: each lane adds and multiplies exactly as ycc_sse2.cpp's (and the
// library's scalar code) does, the same operations in the same order, so the
// results agree to the bit.
#include "jpeg_writer_kernels.h"

#include <cstddef>

#include <immintrin.h>

namespace {

// The helpers run for every column of every block; always inlined, so that
// no copy of them compiled for AVX2 can be shared with other files.
#define KERNEL_HELPER __attribute__((always_inline)) static inline

// Level-shifted Y, U and V of eight packed pixels (red in the low byte, then
// green and blue), term by term as the library writes them; green and blue
// are converted where the pixel holds them, their factors scaled down by 256
// and 65536 (a power of two scales a float exactly, so each product, and so
// its rounding, is the library's).
KERNEL_HELPER void ycc_of_eight(__m256i px, float* Y, float* U, float* V)
{
    const float g_scale = 1.0f / 256;
    const float b_scale = 1.0f / 65536;
    const __m256 rf = _mm256_cvtepi32_ps(_mm256_and_si256(px, _mm256_set1_epi32(0xFF)));
    const __m256 gf = _mm256_cvtepi32_ps(_mm256_and_si256(px, _mm256_set1_epi32(0xFF00)));
    const __m256 bf = _mm256_cvtepi32_ps(_mm256_and_si256(px, _mm256_set1_epi32(0xFF0000)));
    const __m256 y = _mm256_sub_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.29900f), rf),
                                                               _mm256_mul_ps(_mm256_set1_ps(0.58700f * g_scale), gf)),
                                                 _mm256_mul_ps(_mm256_set1_ps(0.11400f * b_scale), bf)),
                                   _mm256_set1_ps(128.0f));
    const __m256 u = _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(-0.16874f), rf),
                                                 _mm256_mul_ps(_mm256_set1_ps(0.33126f * g_scale), gf)),
                                   _mm256_mul_ps(_mm256_set1_ps(0.50000f * b_scale), bf));
    const __m256 v = _mm256_sub_ps(_mm256_sub_ps(_mm256_mul_ps(_mm256_set1_ps(0.50000f), rf),
                                                 _mm256_mul_ps(_mm256_set1_ps(0.41869f * g_scale), gf)),
                                   _mm256_mul_ps(_mm256_set1_ps(0.08131f * b_scale), bf));
    _mm256_storeu_ps(Y, y);
    _mm256_storeu_ps(U, u);
    _mm256_storeu_ps(V, v);
}

KERNEL_HELPER __m256i load_two(const std::uint8_t* low, const std::uint8_t* high)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)), 1);
}

// Four columns of eight rows from a[k] = (row k's four pixels | row k + 4's),
// one column per vector, rows in the lanes.
KERNEL_HELPER void columns_of_four(const __m256i* a, __m256i* columns)
{
    const __m256i t0 = _mm256_unpacklo_epi32(a[0], a[1]);
    const __m256i t1 = _mm256_unpackhi_epi32(a[0], a[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(a[2], a[3]);
    const __m256i t3 = _mm256_unpackhi_epi32(a[2], a[3]);
    columns[0] = _mm256_unpacklo_epi64(t0, t2);
    columns[1] = _mm256_unpackhi_epi64(t0, t2);
    columns[2] = _mm256_unpacklo_epi64(t1, t3);
    columns[3] = _mm256_unpackhi_epi64(t1, t3);
}

// The eight packed pixels from byte from of eight rows, as eight columns
// (rows in the lanes). Each row is read in two 16-byte pieces that end
// within its eight pixels, so nothing past them is read (3-byte pixels too,
// whose second piece starts inside the third pixel).
KERNEL_HELPER void columns_of_eight(const std::uint8_t* const* rows, int from, int comp, __m256i* columns)
{
    __m256i first[4];
    __m256i second[4];
    if (comp == 4) {
        for (int k = 0; k < 4; ++k) {
            first[k] = load_two(rows[k] + from, rows[k + 4] + from);
            second[k] = load_two(rows[k] + from + 16, rows[k + 4] + from + 16);
        }
    } else {
        // The 12 bytes of four pixels spread to a 32-bit lane each: the first
        // four from the piece's byte 0, the next from byte 4 of a piece
        // starting 8 bytes on.
        const __m256i spread0 = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3,
                                                 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
        const __m256i spread4 = _mm256_setr_epi8(4, 5, 6, -1, 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1, 4, 5, 6, -1,
                                                 7, 8, 9, -1, 10, 11, 12, -1, 13, 14, 15, -1);
        for (int k = 0; k < 4; ++k) {
            first[k] = _mm256_shuffle_epi8(load_two(rows[k] + from, rows[k + 4] + from), spread0);
            second[k] = _mm256_shuffle_epi8(load_two(rows[k] + from + 8, rows[k + 4] + from + 8), spread4);
        }
    }
    columns_of_four(first, columns);
    columns_of_four(second, columns + 4);
}

// Eight columns from column left of the block, of which those from inside on
// repeat the last one inside, a byte at a time: any comp, and no read past
// the image's last pixel.
KERNEL_HELPER void columns_by_byte(const std::uint8_t* const* rows, int left, int inside, int comp, __m256i* columns)
{
    const int ofs_g = comp > 2 ? 1 : 0;
    const int ofs_b = comp > 2 ? 2 : 0;
    for (int c = 0; c < 8; ++c) {
        const int from = (left + c < inside ? left + c : inside - 1) * comp;
        alignas(32) std::int32_t px[8];
        for (int k = 0; k < 8; ++k) {
            const std::uint8_t* p = rows[k] + from;
            px[k] = p[0] | p[ofs_g] << 8 | p[ofs_b] << 16;
        }
        columns[c] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(px));
    }
}

} // namespace

void jpeg_block_to_ycc_avx2(const std::uint8_t* data, int width, int height, int comp, int flip, int x, int y,
                            int size, float* Y, float* U, float* V)
{
    const int inside = x + size <= width ? size : width - x;
    const std::uint8_t* rows[16];
    for (int row = 0; row < size; ++row) {
        // Rows past the image repeat its last row, columns its last column.
        const int clamped = y + row < height ? y + row : height - 1;
        const int source_row = flip ? height - 1 - clamped : clamped;
        rows[row] = data + (static_cast<std::size_t>(source_row) * width + x) * comp;
    }
    // Each 8 x 8 quadrant: its columns, rows in the lanes, are what the
    // block layout stores contiguously.
    for (int top = 0; top < size; top += 8) {
        for (int left = 0; left < size; left += 8) {
            __m256i columns[8];
            if ((comp == 3 || comp == 4) && left + 8 <= inside) {
                columns_of_eight(rows + top, left * comp, comp, columns);
            } else {
                columns_by_byte(rows + top, left, inside, comp, columns);
            }
            const int quadrant = top * size + left;
            for (int c = 0; c < 8; ++c) {
                const int pos = quadrant + c * size;
                ycc_of_eight(columns[c], Y + pos, U + pos, V + pos);
            }
        }
    }
}

void jpeg_subsample_chroma_avx2(const float* block16, float* block8)
{
    const __m256 quarter = _mm256_set1_ps(0.25f);
    // Output column col, its 8 rows in the lanes, from input columns 2 col
    // and 2 col + 1, rows 0-7 (top quadrants) and 8-15 (bottom ones).
    for (int col = 0; col < 8; ++col) {
        const float* left = block16 + (col / 4) * 8 + (col % 4) * 32;
        const float* right = left + 16;
        const __m256 l_top = _mm256_loadu_ps(left);
        const __m256 l_bottom = _mm256_loadu_ps(left + 128);
        const __m256 r_top = _mm256_loadu_ps(right);
        const __m256 r_bottom = _mm256_loadu_ps(right + 128);
        // Even and odd rows; within each 128-bit half the shuffles leave
        // output rows (0, 1, 4, 5 | 2, 3, 6, 7), which the final permute puts
        // in order.
        const __m256 l_even = _mm256_shuffle_ps(l_top, l_bottom, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 l_odd = _mm256_shuffle_ps(l_top, l_bottom, _MM_SHUFFLE(3, 1, 3, 1));
        const __m256 r_even = _mm256_shuffle_ps(r_top, r_bottom, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256 r_odd = _mm256_shuffle_ps(r_top, r_bottom, _MM_SHUFFLE(3, 1, 3, 1));
        // (left + right + below-left + below-right) * 0.25f, in that order.
        const __m256 sum = _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(l_even, r_even), l_odd), r_odd);
        const __m256 average = _mm256_mul_ps(sum, quarter);
        _mm256_storeu_ps(block8 + col * 8,
                         _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(average), _MM_SHUFFLE(3, 1, 2, 0))));
    }
}
