// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "halve.h"

#include <cstring>

#include <immintrin.h>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

// The 48 bytes of eight pixel pairs from row, in two registers of two
// 16-byte halves: a holds bytes 0-15 and 24-39, b bytes 8-23 and 32-47, so
// that each half of a holds its first two pairs whole (bytes 0-11) and each
// half of b its last two (bytes 4-15). Returns, in 16-bit lanes, the sums of
// each pair's two pixels channel by channel: per half, in a the channels of
// output pixels 0 and 1 (lanes 0-5), in b those of 2 and 3.
KERNEL_HELPER void pair_sums(const std::uint8_t* row, __m256i* a, __m256i* b)
{
    const __m256i a_bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 24)), 1);
    const __m256i b_bytes = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8))),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 32)), 1);
    // Each channel of a pair's two pixels side by side, then summed by the
    // multiply-add with 1s; -1 makes a zero byte.
    const __m256i from_a = _mm256_setr_epi8(0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1,
                                            0, 3, 1, 4, 2, 5, 6, 9, 7, 10, 8, 11, -1, -1, -1, -1);
    const __m256i from_b = _mm256_setr_epi8(4, 7, 5, 8, 6, 9, 10, 13, 11, 14, 12, 15, -1, -1, -1, -1,
                                            4, 7, 5, 8, 6, 9, 10, 13, 11, 14, 12, 15, -1, -1, -1, -1);
    const __m256i ones = _mm256_set1_epi8(1);
    *a = _mm256_maddubs_epi16(_mm256_shuffle_epi8(a_bytes, from_a), ones);
    *b = _mm256_maddubs_epi16(_mm256_shuffle_epi8(b_bytes, from_b), ones);
}

KERNEL_HELPER void store12(std::uint8_t* out, __m128i v)
{
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), v);
    const std::int32_t last4 = _mm_cvtsi128_si32(_mm_srli_si128(v, 8));
    std::memcpy(out + 8, &last4, 4);
}

} // namespace

void halve_rows_avx2(std::uint8_t* out, const std::uint8_t* top, const std::uint8_t* bottom, std::int32_t w)
{
    const std::int32_t pairs = w / 2;
    std::int32_t x = 0;
    // Eight output pixels a step, from the eight pairs' 48 bytes of each row;
    // every byte read is read before the step writes its 24.
    const __m256i two = _mm256_set1_epi16(2);
    // Per half: output pixels 0-1 from bytes 0-5 of the packed sums, 2-3
    // from bytes 8-13.
    const __m256i squeeze = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1,
                                             0, 1, 2, 3, 4, 5, 8, 9, 10, 11, 12, 13, -1, -1, -1, -1);
    for (; x + 8 <= pairs; x += 8) {
        __m256i top_a, top_b, bottom_a, bottom_b;
        pair_sums(top + 6 * x, &top_a, &top_b);
        pair_sums(bottom + 6 * x, &bottom_a, &bottom_b);
        const __m256i a = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(top_a, bottom_a), two), 2);
        const __m256i b = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(top_b, bottom_b), two), 2);
        const __m256i pixels = _mm256_shuffle_epi8(_mm256_packus_epi16(a, b), squeeze);
        std::uint8_t* o = out + 3 * x;
        store12(o, _mm256_castsi256_si128(pixels));
        store12(o + 12, _mm256_extracti128_si256(pixels, 1));
    }
    halve_rows_sse2(out + 3 * x, top + 6 * x, bottom + 6 * x, w - 2 * x);
}
