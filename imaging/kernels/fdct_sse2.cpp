// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's forward DCT and quantisation, four rows or columns a
// register, each lane adding and multiplying as the library's scalar code
// does (no fused multiply-add), so the coefficients are the library's.
#include "jpeg_writer_kernels.h"
#include "jpeg_zigzag.h"

#include <emmintrin.h>

namespace {

// The helpers below run once or more per block; GCC would call some of them
// and pass their vectors through memory.
#define KERNEL_HELPER __attribute__((always_inline)) inline

// The AAN forward DCT of the library (stbiw__jpg_DCT) on four rows or
// columns at once, one per lane.
KERNEL_HELPER void dct_lanes(__m128* d)
{
    const __m128 tmp0 = _mm_add_ps(d[0], d[7]);
    const __m128 tmp7 = _mm_sub_ps(d[0], d[7]);
    const __m128 tmp1 = _mm_add_ps(d[1], d[6]);
    const __m128 tmp6 = _mm_sub_ps(d[1], d[6]);
    const __m128 tmp2 = _mm_add_ps(d[2], d[5]);
    const __m128 tmp5 = _mm_sub_ps(d[2], d[5]);
    const __m128 tmp3 = _mm_add_ps(d[3], d[4]);
    const __m128 tmp4 = _mm_sub_ps(d[3], d[4]);

    // Even part
    const __m128 tmp10 = _mm_add_ps(tmp0, tmp3);
    const __m128 tmp13 = _mm_sub_ps(tmp0, tmp3);
    const __m128 tmp11 = _mm_add_ps(tmp1, tmp2);
    const __m128 tmp12 = _mm_sub_ps(tmp1, tmp2);
    d[0] = _mm_add_ps(tmp10, tmp11);
    d[4] = _mm_sub_ps(tmp10, tmp11);
    const __m128 z1 = _mm_mul_ps(_mm_add_ps(tmp12, tmp13), _mm_set1_ps(0.707106781f));
    d[2] = _mm_add_ps(tmp13, z1);
    d[6] = _mm_sub_ps(tmp13, z1);

    // Odd part
    const __m128 odd10 = _mm_add_ps(tmp4, tmp5);
    const __m128 odd11 = _mm_add_ps(tmp5, tmp6);
    const __m128 odd12 = _mm_add_ps(tmp6, tmp7);
    const __m128 z5 = _mm_mul_ps(_mm_sub_ps(odd10, odd12), _mm_set1_ps(0.382683433f));
    const __m128 z2 = _mm_add_ps(_mm_mul_ps(odd10, _mm_set1_ps(0.541196100f)), z5);
    const __m128 z4 = _mm_add_ps(_mm_mul_ps(odd12, _mm_set1_ps(1.306562965f)), z5);
    const __m128 z3 = _mm_mul_ps(odd11, _mm_set1_ps(0.707106781f));
    const __m128 z11 = _mm_add_ps(tmp7, z3);
    const __m128 z13 = _mm_sub_ps(tmp7, z3);
    d[5] = _mm_add_ps(z13, z2);
    d[3] = _mm_sub_ps(z13, z2);
    d[1] = _mm_add_ps(z11, z4);
    d[7] = _mm_sub_ps(z11, z4);
}

KERNEL_HELPER void transpose4(__m128* a, __m128* b, __m128* c, __m128* d)
{
    _MM_TRANSPOSE4_PS(*a, *b, *c, *d);
}

// Eight columns of four rows (d[c], rows in the lanes) as the four rows'
// columns 0-3 (d[0..3]) and 4-7 (d[4..7]).
KERNEL_HELPER void transpose4x8(__m128* d)
{
    transpose4(&d[0], &d[1], &d[2], &d[3]);
    transpose4(&d[4], &d[5], &d[6], &d[7]);
}

// Bit i set where natural[i] is not zero.
KERNEL_HELPER std::uint64_t nonzero_mask(const __m128i* natural)
{
    std::uint64_t zeros = 0;
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 4; ++i) {
        const __m128i* p = natural + 4 * i;
        // Saturating packs keep every non-zero value non-zero.
        const __m128i lo = _mm_packs_epi32(_mm_load_si128(p), _mm_load_si128(p + 1));
        const __m128i hi = _mm_packs_epi32(_mm_load_si128(p + 2), _mm_load_si128(p + 3));
        const __m128i bytes = _mm_packs_epi16(lo, hi);
        const auto is_zero = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        zeros |= static_cast<std::uint64_t>(is_zero) << (16 * i);
    }
    return ~zeros;
}

// The library's DCT of one block, rows first, then columns: columns[h][r]
// holds coefficients 4h .. 4h + 3 of row r, not yet quantised.
KERNEL_HELPER void dct_block(const float* block, int du_stride, __m128 (*columns)[8])
{
    // Rows four at a time, one per lane, as the block layout holds them; the
    // transposes leave rows[r][c] with coefficient c of row r.
    alignas(16) float rows[8][8];
    for (int top = 0; top < 8; top += 4) {
        __m128 d[8];
        for (int c = 0; c < 8; ++c) d[c] = _mm_loadu_ps(block + c * du_stride + top);
        dct_lanes(d);
        transpose4x8(d);
        for (int r = 0; r < 4; ++r) {
            _mm_store_ps(rows[top + r], d[r]);
            _mm_store_ps(rows[top + r] + 4, d[r + 4]);
        }
    }
    // Columns four at a time.
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) columns[h][r] = _mm_load_ps(rows[r] + 4 * h);
        dct_lanes(columns[h]);
    }
}

// (int)(v < 0 ? v - 0.5f : v + 0.5f) of each coefficient times fdtbl, the
// conversion truncating: v + 0.5f with 0.5f carrying v's sign, the same sum
// (-0.0f gives +-0.5f, both 0 once truncated). Returns the zigzag mask.
KERNEL_HELPER std::uint64_t quantize_block(const __m128 (*columns)[8], const float* fdtbl, std::int32_t* natural)
{
    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 half = _mm_set1_ps(0.5f);
    auto* out = reinterpret_cast<__m128i*>(natural);
    for (int h = 0; h < 2; ++h) {
        for (int r = 0; r < 8; ++r) {
            const __m128 v = _mm_mul_ps(columns[h][r], _mm_loadu_ps(fdtbl + r * 8 + 4 * h));
            const __m128 rounding = _mm_or_ps(_mm_and_ps(v, sign), half);
            _mm_store_si128(out + r * 2 + h, _mm_cvttps_epi32(_mm_add_ps(v, rounding)));
        }
    }
    return zigzag_mask(nonzero_mask(out));
}

} // namespace

std::uint64_t jpeg_dct_quantize_sse2(const float* block, int du_stride, const float* fdtbl, std::int32_t* natural)
{
    __m128 columns[2][8];
    dct_block(block, du_stride, columns);
    return quantize_block(columns, fdtbl, natural);
}

void jpeg_dct_quantize_pair_sse2(const float* block0, const float* block1, int du_stride, const float* fdtbl,
                                 std::int32_t (*natural)[64], std::uint64_t* nonzero)
{
    nonzero[0] = jpeg_dct_quantize_sse2(block0, du_stride, fdtbl, natural[0]);
    nonzero[1] = jpeg_dct_quantize_sse2(block1, du_stride, fdtbl, natural[1]);
}

// The pair's layout: block k's columns[h][r] at lanes + 64 k + 4 (8 h + r).
void jpeg_dct_pair_sse2(const float* block0, const float* block1, int du_stride, JpegDctPair* pair)
{
    const float* blocks[2] = {block0, block1};
    for (int k = 0; k < 2; ++k) {
        __m128 columns[2][8];
        dct_block(blocks[k], du_stride, columns);
        for (int h = 0; h < 2; ++h) {
            for (int r = 0; r < 8; ++r) _mm_store_ps(pair->lanes + 64 * k + 4 * (8 * h + r), columns[h][r]);
        }
    }
}

void jpeg_quantize_pair_sse2(const JpegDctPair* pair, const float* fdtbl, std::int32_t (*natural)[64],
                             std::uint64_t* nonzero)
{
    for (int k = 0; k < 2; ++k) {
        __m128 columns[2][8];
        for (int h = 0; h < 2; ++h) {
            for (int r = 0; r < 8; ++r) columns[h][r] = _mm_load_ps(pair->lanes + 64 * k + 4 * (8 * h + r));
        }
        nonzero[k] = quantize_block(columns, fdtbl, natural[k]);
    }
}
