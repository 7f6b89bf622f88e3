// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's forward DCT and quantisation for two blocks at once, one in
// each 128-bit half of the registers: each half does exactly what
// fdct_sse2.cpp does for its block, lane for lane, so the coefficients are
// the library's. Every shuffle stays within its half; transposing one block
// across all eight lanes would cost more than it saves.
#include "jpeg_writer_kernels.h"
#include "jpeg_zigzag.h"

#include <immintrin.h>

namespace {

// The helpers run for every pair of blocks; always inlined, so that no copy
// of them compiled for AVX2 can be shared with other files.
#define KERNEL_HELPER __attribute__((always_inline)) static inline

// The AAN forward DCT of the library (stbiw__jpg_DCT) on four rows or
// columns of each block at once, one per lane.
KERNEL_HELPER void dct_lanes(__m256* d)
{
    const __m256 tmp0 = _mm256_add_ps(d[0], d[7]);
    const __m256 tmp7 = _mm256_sub_ps(d[0], d[7]);
    const __m256 tmp1 = _mm256_add_ps(d[1], d[6]);
    const __m256 tmp6 = _mm256_sub_ps(d[1], d[6]);
    const __m256 tmp2 = _mm256_add_ps(d[2], d[5]);
    const __m256 tmp5 = _mm256_sub_ps(d[2], d[5]);
    const __m256 tmp3 = _mm256_add_ps(d[3], d[4]);
    const __m256 tmp4 = _mm256_sub_ps(d[3], d[4]);

    // Even part
    const __m256 tmp10 = _mm256_add_ps(tmp0, tmp3);
    const __m256 tmp13 = _mm256_sub_ps(tmp0, tmp3);
    const __m256 tmp11 = _mm256_add_ps(tmp1, tmp2);
    const __m256 tmp12 = _mm256_sub_ps(tmp1, tmp2);
    d[0] = _mm256_add_ps(tmp10, tmp11);
    d[4] = _mm256_sub_ps(tmp10, tmp11);
    const __m256 z1 = _mm256_mul_ps(_mm256_add_ps(tmp12, tmp13), _mm256_set1_ps(0.707106781f));
    d[2] = _mm256_add_ps(tmp13, z1);
    d[6] = _mm256_sub_ps(tmp13, z1);

    // Odd part
    const __m256 odd10 = _mm256_add_ps(tmp4, tmp5);
    const __m256 odd11 = _mm256_add_ps(tmp5, tmp6);
    const __m256 odd12 = _mm256_add_ps(tmp6, tmp7);
    const __m256 z5 = _mm256_mul_ps(_mm256_sub_ps(odd10, odd12), _mm256_set1_ps(0.382683433f));
    const __m256 z2 = _mm256_add_ps(_mm256_mul_ps(odd10, _mm256_set1_ps(0.541196100f)), z5);
    const __m256 z4 = _mm256_add_ps(_mm256_mul_ps(odd12, _mm256_set1_ps(1.306562965f)), z5);
    const __m256 z3 = _mm256_mul_ps(odd11, _mm256_set1_ps(0.707106781f));
    const __m256 z11 = _mm256_add_ps(tmp7, z3);
    const __m256 z13 = _mm256_sub_ps(tmp7, z3);
    d[5] = _mm256_add_ps(z13, z2);
    d[3] = _mm256_sub_ps(z13, z2);
    d[1] = _mm256_add_ps(z11, z4);
    d[7] = _mm256_sub_ps(z11, z4);
}

// _MM_TRANSPOSE4_PS within each half.
KERNEL_HELPER void transpose4(__m256* a, __m256* b, __m256* c, __m256* d)
{
    const __m256 t0 = _mm256_unpacklo_ps(*a, *b);
    const __m256 t1 = _mm256_unpacklo_ps(*c, *d);
    const __m256 t2 = _mm256_unpackhi_ps(*a, *b);
    const __m256 t3 = _mm256_unpackhi_ps(*c, *d);
    *a = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(1, 0, 1, 0));
    *b = _mm256_shuffle_ps(t0, t1, _MM_SHUFFLE(3, 2, 3, 2));
    *c = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(1, 0, 1, 0));
    *d = _mm256_shuffle_ps(t2, t3, _MM_SHUFFLE(3, 2, 3, 2));
}

// Four floats from each block: block0's in the low half, block1's in the high.
KERNEL_HELPER __m256 load_pair(const float* low, const float* high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// Bits 16 i .. 16 i + 15 of each block's mask from the two rows of
// coefficients in q[0..3] (row 2i's columns 0-3 and 4-7, row 2i + 1's),
// bit 8 r + c set where coefficient (r, c) is not zero.
KERNEL_HELPER void add_nonzero_bits(const __m256i* q, int i, std::uint64_t* zeros0, std::uint64_t* zeros1)
{
    // Saturating packs keep every non-zero value non-zero, and stay within
    // their half: block0's bytes in the low 16, block1's in the high.
    const __m256i words0 = _mm256_packs_epi32(q[0], q[1]);
    const __m256i words1 = _mm256_packs_epi32(q[2], q[3]);
    const __m256i bytes = _mm256_packs_epi16(words0, words1);
    const auto is_zero =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_setzero_si256())));
    *zeros0 |= static_cast<std::uint64_t>(is_zero & 0xFFFF) << (16 * i);
    *zeros1 |= static_cast<std::uint64_t>(is_zero >> 16) << (16 * i);
}

// The library's DCT of both blocks, rows first, then columns:
// columns[h][r] holds coefficients 4h .. 4h + 3 of row r of each block, not
// yet quantised.
KERNEL_HELPER void dct_pair(const float* block0, const float* block1, int du_stride, __m256 (*columns)[8])
{
    // The rows first, four at a time, one per lane, as the block layout
    // holds them; the transposes leave rows[r][h] with coefficients
    // 4h .. 4h + 3 of row r of each block.
    __m256 rows[8][2];
    for (int top = 0; top < 8; top += 4) {
        __m256 d[8];
        for (int c = 0; c < 8; ++c) d[c] = load_pair(block0 + c * du_stride + top, block1 + c * du_stride + top);
        dct_lanes(d);
        transpose4(&d[0], &d[1], &d[2], &d[3]);
        transpose4(&d[4], &d[5], &d[6], &d[7]);
        for (int r = 0; r < 4; ++r) {
            rows[top + r][0] = d[r];
            rows[top + r][1] = d[r + 4];
        }
    }
    // Then the columns, four at a time.
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) columns[h][r] = rows[r][h];
        dct_lanes(columns[h]);
    }
}

// (int)(v < 0 ? v - 0.5f : v + 0.5f) of each coefficient times fdtbl, the
// conversion truncating: v + 0.5f with 0.5f carrying v's sign, the same sum
// (-0.0f gives +-0.5f, both 0 once truncated).
KERNEL_HELPER void quantize_pair(const __m256 (*columns)[8], const float* fdtbl, std::int32_t (*natural)[64],
                                 std::uint64_t* nonzero)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    __m256i q[8][2];
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) {
            const __m128 factors = _mm_loadu_ps(fdtbl + r * 8 + 4 * h);
            const __m256 v = _mm256_mul_ps(columns[h][r], _mm256_set_m128(factors, factors));
            const __m256 rounding = _mm256_or_ps(_mm256_and_ps(v, sign), half);
            q[r][h] = _mm256_cvttps_epi32(_mm256_add_ps(v, rounding));
        }
    }

    std::uint64_t zeros0 = 0;
    std::uint64_t zeros1 = 0;
    for (int r = 0; r < 8; ++r) {
        for (int h = 0; h < 2; ++h) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(natural[0] + r * 8 + 4 * h), _mm256_castsi256_si128(q[r][h]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(natural[1] + r * 8 + 4 * h), _mm256_extracti128_si256(q[r][h], 1));
        }
    }
    for (int i = 0; i < 4; ++i) add_nonzero_bits(&q[2 * i][0], i, &zeros0, &zeros1);
    nonzero[0] = zigzag_mask(~zeros0);
    nonzero[1] = zigzag_mask(~zeros1);
}

} // namespace

void jpeg_dct_quantize_pair_avx2(const float* block0, const float* block1, int du_stride, const float* fdtbl,
                                 std::int32_t (*natural)[64], std::uint64_t* nonzero)
{
    __m256 columns[2][8];
    dct_pair(block0, block1, du_stride, columns);
    quantize_pair(columns, fdtbl, natural, nonzero);
}

// The pair's layout: columns[h][r] at lanes + 8 (8 h + r), block0's four
// floats before block1's.
void jpeg_dct_pair_avx2(const float* block0, const float* block1, int du_stride, JpegDctPair* pair)
{
    __m256 columns[2][8];
    dct_pair(block0, block1, du_stride, columns);
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) _mm256_storeu_ps(pair->lanes + 8 * (8 * h + r), columns[h][r]);
    }
}

void jpeg_quantize_pair_avx2(const JpegDctPair* pair, const float* fdtbl, std::int32_t (*natural)[64],
                             std::uint64_t* nonzero)
{
    __m256 columns[2][8];
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) columns[h][r] = _mm256_loadu_ps(pair->lanes + 8 * (8 * h + r));
    }
    quantize_pair(columns, fdtbl, natural, nonzero);
}
