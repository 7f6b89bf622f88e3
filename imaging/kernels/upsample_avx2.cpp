// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The decoder's 2 x 2 "fancy" chroma upsampling 16 samples an iteration:
// each output byte comes from the 16-bit arithmetic of the library's SSE2
// loop (stbi__resample_row_hv_2_simd), a remainder of 8 from that loop
// itself, the last samples and the row's ends from its scalar code, so the
// bytes are the library's.
#include "jpeg_decoder_kernels.h"

#include <immintrin.h>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

KERNEL_HELPER std::uint8_t div4(int x)
{
    return static_cast<std::uint8_t>(x >> 2);
}

KERNEL_HELPER std::uint8_t div16(int x)
{
    return static_cast<std::uint8_t>(x >> 4);
}

// 3 * near + far of one sample: the vertical pass.
KERNEL_HELPER int vertical(const std::uint8_t* in_near, const std::uint8_t* in_far, int i)
{
    return 3 * in_near[i] + in_far[i];
}

// The horizontal pass on 16-bit vertical sums curr, their left neighbours
// prev and right ones next: even outputs (3 * curr + prev + 8) >> 4, odd
// (3 * curr + next + 8) >> 4, computed as the library does.
KERNEL_HELPER __m256i horizontal(__m256i curr, __m256i prev, __m256i next)
{
    const __m256i curb = _mm256_add_epi16(_mm256_slli_epi16(curr, 2), _mm256_set1_epi16(8));
    const __m256i even = _mm256_add_epi16(_mm256_sub_epi16(prev, curr), curb);
    const __m256i odd = _mm256_add_epi16(_mm256_sub_epi16(next, curr), curb);
    const __m256i de0 = _mm256_srli_epi16(_mm256_unpacklo_epi16(even, odd), 4);
    const __m256i de1 = _mm256_srli_epi16(_mm256_unpackhi_epi16(even, odd), 4);
    return _mm256_packus_epi16(de0, de1);
}

// The library's SSE2 loop body: 8 samples at i to 16 bytes at out + 2 * i;
// t1 is the vertical sum of sample i - 1 (of sample 0 at the row's start).
KERNEL_HELPER void upsample8(std::uint8_t* out, const std::uint8_t* in_near, const std::uint8_t* in_far, int i, int t1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i farw = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in_far + i)), zero);
    const __m128i nearw = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in_near + i)), zero);
    const __m128i curr = _mm_add_epi16(_mm_slli_epi16(nearw, 2), _mm_sub_epi16(farw, nearw));
    const __m128i prev = _mm_insert_epi16(_mm_slli_si128(curr, 2), t1, 0);
    const __m128i next = _mm_insert_epi16(_mm_srli_si128(curr, 2), vertical(in_near, in_far, i + 8), 7);
    const __m128i curb = _mm_add_epi16(_mm_slli_epi16(curr, 2), _mm_set1_epi16(8));
    const __m128i even = _mm_add_epi16(_mm_sub_epi16(prev, curr), curb);
    const __m128i odd = _mm_add_epi16(_mm_sub_epi16(next, curr), curb);
    const __m128i de0 = _mm_srli_epi16(_mm_unpacklo_epi16(even, odd), 4);
    const __m128i de1 = _mm_srli_epi16(_mm_unpackhi_epi16(even, odd), 4);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 2), _mm_packus_epi16(de0, de1));
}

} // namespace

std::uint8_t* jpeg_upsample_hv2_avx2(std::uint8_t* out, std::uint8_t* in_near, std::uint8_t* in_far, int w, int hs)
{
    (void)hs;
    if (w == 1) {
        out[0] = out[1] = div4(vertical(in_near, in_far, 0) + 2);
        return out;
    }

    int i = 0;
    int t1 = vertical(in_near, in_far, 0);
    // Groups of 16 while the sample after the group is not the row's last.
    for (; i < ((w - 1) & ~15); i += 16) {
        const __m256i farw = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in_far + i)));
        const __m256i nearw = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in_near + i)));
        const __m256i curr = _mm256_add_epi16(_mm256_slli_epi16(nearw, 2), _mm256_sub_epi16(farw, nearw));
        // prev: curr one sample on, t1 first; the upper half's first from
        // the lower half's last (alignr shifts within each half).
        const __m256i before = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_slli_si128(_mm_cvtsi32_si128(t1), 14)),
                                                       _mm256_castsi256_si128(curr), 1);
        const __m256i prev = _mm256_alignr_epi8(curr, before, 14);
        // next: curr one sample back, the sample after the group last.
        const __m256i after = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm256_extracti128_si256(curr, 1)),
                                                      _mm_cvtsi32_si128(vertical(in_near, in_far, i + 16)), 1);
        const __m256i next = _mm256_alignr_epi8(after, curr, 2);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i * 2), horizontal(curr, prev, next));
        t1 = vertical(in_near, in_far, i + 15);
    }
    if (i < ((w - 1) & ~7)) {
        upsample8(out, in_near, in_far, i, t1);
        t1 = vertical(in_near, in_far, i + 7);
        i += 8;
    }

    // The library's scalar end of the row.
    int t0 = t1;
    t1 = vertical(in_near, in_far, i);
    out[i * 2] = div16(3 * t1 + t0 + 8);
    for (++i; i < w; ++i) {
        t0 = t1;
        t1 = vertical(in_near, in_far, i);
        out[i * 2 - 1] = div16(3 * t0 + t1 + 8);
        out[i * 2] = div16(3 * t1 + t0 + 8);
    }
    out[w * 2 - 1] = div4(t1 + 2);
    return out;
}
