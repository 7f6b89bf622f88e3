// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "halve.h"

#include <cstring>

#include <emmintrin.h>

namespace {

// Channel sums of the 2 x 2 block whose top-left pixel starts at top and at
// bottom, plus 2 for rounding, in 16-bit lanes 0 to 2. Reads 8 bytes of each row.
__m128i block_sums(const std::uint8_t* top, const std::uint8_t* bottom)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i t = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)), zero);
    const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom)), zero);
    // Each column sum carries 1, so the block's sum carries 2.
    const __m128i v = _mm_add_epi16(_mm_add_epi16(t, b), _mm_set1_epi16(1));
    return _mm_add_epi16(v, _mm_srli_si128(v, 6));
}

} // namespace

void halve_rows_sse2(std::uint8_t* out, const std::uint8_t* top, const std::uint8_t* bottom, std::int32_t w)
{
    const std::int32_t pairs = w / 2;
    std::int32_t x = 0;
    // Four output pixels at a time, while a further pair follows, so that the
    // 8-byte reads never pass the row's end.
    const __m128i low3 = _mm_set1_epi64x(0x0000000000FFFFFFll);
    const __m128i high3 = _mm_set1_epi64x(0x0000FFFFFF000000ll);
    for (; x + 5 <= pairs; x += 4) {
        const std::uint8_t* t = top + 6 * x;
        const std::uint8_t* b = bottom + 6 * x;
        const __m128i s01 = _mm_unpacklo_epi64(block_sums(t, b), block_sums(t + 6, b + 6));
        const __m128i s23 = _mm_unpacklo_epi64(block_sums(t + 12, b + 12), block_sums(t + 18, b + 18));
        // Bytes 4k..4k+2 hold output pixel k; byte 4k+3 is left over.
        const __m128i quads = _mm_packus_epi16(_mm_srli_epi16(s01, 2), _mm_srli_epi16(s23, 2));
        const __m128i halves =
            _mm_or_si128(_mm_and_si128(quads, low3), _mm_and_si128(_mm_srli_epi64(quads, 8), high3));
        const __m128i packed = _mm_or_si128(_mm_move_epi64(halves), _mm_slli_si128(_mm_srli_si128(halves, 8), 6));
        std::uint8_t* o = out + 3 * x;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), packed);
        const std::int32_t last4 = _mm_cvtsi128_si32(_mm_srli_si128(packed, 8));
        std::memcpy(o + 8, &last4, 4);
    }
    for (; x < pairs; ++x) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t sum = top[6 * x + c] + top[6 * x + c + 3] + bottom[6 * x + c] + bottom[6 * x + c + 3] + 2u;
            out[3 * x + c] = static_cast<std::uint8_t>(sum >> 2);
        }
    }
    if (w % 2 == 0) return;
    for (int c = 0; c < 3; ++c) {
        out[3 * pairs + c] = static_cast<std::uint8_t>((top[6 * pairs + c] + bottom[6 * pairs + c] + 1u) >> 1);
    }
}
