// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The decoder's IDCT on two blocks at once, one in each 128-bit half of the
// registers. Every instruction used works on the two halves apart, and each
// half runs the library's SSE2 IDCT (stbi__idct_simd) step for step: the
// same multiply-adds, rounding biases, shifts and saturating packs, so each
// block's pixels are the library's.
#include "jpeg_decoder_kernels.h"

#include <immintrin.h>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

// The library's fixed-point constant: computed in double, as its macro does.
constexpr int f2f(float x)
{
    return static_cast<int>(x * 4096 + 0.5);
}

// Even 16-bit elements x, odd ones y: the factors of one multiply-add.
KERNEL_HELPER __m256i pair_const(int x, int y)
{
    const auto sx = static_cast<short>(x);
    const auto sy = static_cast<short>(y);
    return _mm256_setr_epi16(sx, sy, sx, sy, sx, sy, sx, sy, sx, sy, sx, sy, sx, sy, sx, sy);
}

// Eight 32-bit sums of each half: the lower four 16-bit lanes' (l) and the upper four's (h).
struct Wide {
    __m256i l;
    __m256i h;
};

// out0 = c0[even] * x + c0[odd] * y, out1 the same with c1.
KERNEL_HELPER void rotate(Wide* out0, Wide* out1, __m256i x, __m256i y, __m256i c0, __m256i c1)
{
    const __m256i lo = _mm256_unpacklo_epi16(x, y);
    const __m256i hi = _mm256_unpackhi_epi16(x, y);
    out0->l = _mm256_madd_epi16(lo, c0);
    out0->h = _mm256_madd_epi16(hi, c0);
    out1->l = _mm256_madd_epi16(lo, c1);
    out1->h = _mm256_madd_epi16(hi, c1);
}

// in << 12, widened to 32 bits.
KERNEL_HELPER Wide widen(__m256i in)
{
    return {_mm256_srai_epi32(_mm256_unpacklo_epi16(_mm256_setzero_si256(), in), 4),
            _mm256_srai_epi32(_mm256_unpackhi_epi16(_mm256_setzero_si256(), in), 4)};
}

KERNEL_HELPER Wide add(Wide a, Wide b)
{
    return {_mm256_add_epi32(a.l, b.l), _mm256_add_epi32(a.h, b.h)};
}

KERNEL_HELPER Wide sub(Wide a, Wide b)
{
    return {_mm256_sub_epi32(a.l, b.l), _mm256_sub_epi32(a.h, b.h)};
}

// out0 = (a + bias + b) >> SHIFT, out1 = (a + bias - b) >> SHIFT, packed to 16 bits with saturation.
template <int SHIFT>
KERNEL_HELPER void butterfly(__m256i* out0, __m256i* out1, Wide a, Wide b, __m256i bias)
{
    const Wide biased = {_mm256_add_epi32(a.l, bias), _mm256_add_epi32(a.h, bias)};
    const Wide sum = add(biased, b);
    const Wide dif = sub(biased, b);
    *out0 = _mm256_packs_epi32(_mm256_srai_epi32(sum.l, SHIFT), _mm256_srai_epi32(sum.h, SHIFT));
    *out1 = _mm256_packs_epi32(_mm256_srai_epi32(dif.l, SHIFT), _mm256_srai_epi32(dif.h, SHIFT));
}

KERNEL_HELPER void interleave16(__m256i* a, __m256i* b)
{
    const __m256i tmp = *a;
    *a = _mm256_unpacklo_epi16(*a, *b);
    *b = _mm256_unpackhi_epi16(tmp, *b);
}

KERNEL_HELPER void interleave8(__m256i* a, __m256i* b)
{
    const __m256i tmp = *a;
    *a = _mm256_unpacklo_epi8(*a, *b);
    *b = _mm256_unpackhi_epi8(tmp, *b);
}

// One pass of the 1-D IDCT on the eight rows (columns, after the transpose).
template <int SHIFT>
KERNEL_HELPER void idct_pass(__m256i* row, __m256i bias)
{
    const __m256i rot0_0 = pair_const(f2f(0.5411961f), f2f(0.5411961f) + f2f(-1.847759065f));
    const __m256i rot0_1 = pair_const(f2f(0.5411961f) + f2f(0.765366865f), f2f(0.5411961f));
    const __m256i rot1_0 = pair_const(f2f(1.175875602f) + f2f(-0.899976223f), f2f(1.175875602f));
    const __m256i rot1_1 = pair_const(f2f(1.175875602f), f2f(1.175875602f) + f2f(-2.562915447f));
    const __m256i rot2_0 = pair_const(f2f(-1.961570560f) + f2f(0.298631336f), f2f(-1.961570560f));
    const __m256i rot2_1 = pair_const(f2f(-1.961570560f), f2f(-1.961570560f) + f2f(3.072711026f));
    const __m256i rot3_0 = pair_const(f2f(-0.390180644f) + f2f(2.053119869f), f2f(-0.390180644f));
    const __m256i rot3_1 = pair_const(f2f(-0.390180644f), f2f(-0.390180644f) + f2f(1.501321110f));

    // even part
    Wide t2e;
    Wide t3e;
    rotate(&t2e, &t3e, row[2], row[6], rot0_0, rot0_1);
    const Wide t0e = widen(_mm256_add_epi16(row[0], row[4]));
    const Wide t1e = widen(_mm256_sub_epi16(row[0], row[4]));
    const Wide x0 = add(t0e, t3e);
    const Wide x3 = sub(t0e, t3e);
    const Wide x1 = add(t1e, t2e);
    const Wide x2 = sub(t1e, t2e);
    // odd part
    Wide y0o;
    Wide y2o;
    Wide y1o;
    Wide y3o;
    Wide y4o;
    Wide y5o;
    rotate(&y0o, &y2o, row[7], row[3], rot2_0, rot2_1);
    rotate(&y1o, &y3o, row[5], row[1], rot3_0, rot3_1);
    const __m256i sum17 = _mm256_add_epi16(row[1], row[7]);
    const __m256i sum35 = _mm256_add_epi16(row[3], row[5]);
    rotate(&y4o, &y5o, sum17, sum35, rot1_0, rot1_1);
    const Wide x4 = add(y0o, y4o);
    const Wide x5 = add(y1o, y5o);
    const Wide x6 = add(y2o, y5o);
    const Wide x7 = add(y3o, y4o);
    butterfly<SHIFT>(&row[0], &row[7], x0, x7, bias);
    butterfly<SHIFT>(&row[1], &row[6], x1, x6, bias);
    butterfly<SHIFT>(&row[2], &row[5], x2, x5, bias);
    butterfly<SHIFT>(&row[3], &row[4], x3, x4, bias);
}

// Row r of both blocks: data0's in the lower half, data1's in the upper.
KERNEL_HELPER __m256i load_rows(const short* data0, const short* data1, int r)
{
    const __m128i lower = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data0 + r * 8));
    const __m128i upper = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data1 + r * 8));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lower), upper, 1);
}

// p holds two pixel rows of each block, in each half the first row, then
// the second: 8 bytes each to its block's place. Only the blocks' own bytes
// are written, so the two may lie anywhere, in one plane or two.
KERNEL_HELPER void store_two_rows(std::uint8_t* out0, int stride0, std::uint8_t* out1, int stride1, __m256i p)
{
    const __m128i rows0 = _mm256_castsi256_si128(p);
    const __m128i rows1 = _mm256_extracti128_si256(p, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out0), rows0);
    _mm_storeh_pd(reinterpret_cast<double*>(out0 + stride0), _mm_castsi128_pd(rows0));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out1), rows1);
    _mm_storeh_pd(reinterpret_cast<double*>(out1 + stride1), _mm_castsi128_pd(rows1));
}

} // namespace

void jpeg_idct_pair_avx2(std::uint8_t* out0, int stride0, std::uint8_t* out1, int stride1, short data0[64],
                         short data1[64])
{
    __m256i row[8];
    for (int r = 0; r < 8; ++r) row[r] = load_rows(data0, data1, r);

    // column pass
    idct_pass<10>(row, _mm256_set1_epi32(512));

    // 16-bit 8 x 8 transpose, in three interleaving steps
    interleave16(&row[0], &row[4]);
    interleave16(&row[1], &row[5]);
    interleave16(&row[2], &row[6]);
    interleave16(&row[3], &row[7]);

    interleave16(&row[0], &row[2]);
    interleave16(&row[1], &row[3]);
    interleave16(&row[4], &row[6]);
    interleave16(&row[5], &row[7]);

    interleave16(&row[0], &row[1]);
    interleave16(&row[2], &row[3]);
    interleave16(&row[4], &row[5]);
    interleave16(&row[6], &row[7]);

    // row pass
    idct_pass<17>(row, _mm256_set1_epi32(65536 + (128 << 17)));

    // to bytes, and the 8-bit transpose back
    __m256i p0 = _mm256_packus_epi16(row[0], row[1]);
    __m256i p1 = _mm256_packus_epi16(row[2], row[3]);
    __m256i p2 = _mm256_packus_epi16(row[4], row[5]);
    __m256i p3 = _mm256_packus_epi16(row[6], row[7]);

    interleave8(&p0, &p2);
    interleave8(&p1, &p3);

    interleave8(&p0, &p1);
    interleave8(&p2, &p3);

    interleave8(&p0, &p2);
    interleave8(&p1, &p3);

    store_two_rows(out0, stride0, out1, stride1, p0);
    store_two_rows(out0 + 2 * stride0, stride0, out1 + 2 * stride1, stride1, p2);
    store_two_rows(out0 + 4 * stride0, stride0, out1 + 4 * stride1, stride1, p1);
    store_two_rows(out0 + 6 * stride0, stride0, out1 + 6 * stride1, stride1, p3);
}
