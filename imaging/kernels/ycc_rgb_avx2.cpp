// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The decoder's YCbCr to RGB conversion 16 pixels an iteration: each pixel
// goes through the 16-bit fixed-point arithmetic of the library's SSE2 loop
// (stbi__YCbCr_to_RGB_simd with the patch jpeg-rgb-output-on-vector-registers),
// a remainder of 8 through that loop itself, the rest through its scalar
// loop. The bytes written are the library's, and no others: 3-byte pixels
// end exactly where the last one does, as the SSE2 loop's do.
#include "jpeg_decoder_kernels.h"

#include <immintrin.h>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

// The factors, rounded as the library rounds them (in float).
const short CR_TO_R = static_cast<short>(1.40200f * 4096.0f + 0.5f);
const short CR_TO_G = static_cast<short>(-static_cast<short>(0.71414f * 4096.0f + 0.5f));
const short CB_TO_G = static_cast<short>(-static_cast<short>(0.34414f * 4096.0f + 0.5f));
const short CB_TO_B = static_cast<short>(1.77200f * 4096.0f + 0.5f);

// The scalar loop's factors, <<8 as its macro makes them.
constexpr int fixed(float x)
{
    return static_cast<int>(x * 4096.0f + 0.5f) << 8;
}

// Each 128-bit half's four RGBA pixels as 12 bytes at its bottom.
KERNEL_HELPER __m256i drop_alpha(__m256i rgba)
{
    const __m256i keep = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0, 1, 2, 4, 5, 6, 8,
                                          9, 10, 12, 13, 14, -1, -1, -1, -1);
    return _mm256_shuffle_epi8(rgba, keep);
}

// 16 pixels from y, cb, cr. lo: pixels 0-3 in the lower half, 8-11 in the
// upper; hi: 4-7 and 12-15; 4 bytes a pixel, alpha 255.
KERNEL_HELPER void convert16(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, __m256i* lo,
                             __m256i* hi)
{
    const __m128i signflip = _mm_set1_epi8(-0x80);
    const __m128i y_bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i cr_biased = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr)), signflip);
    const __m128i cb_biased = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb)), signflip);

    // The library's unpacks: y * 256 + 128, cr and cb (less 128) * 256.
    const __m256i yw = _mm256_or_si256(_mm256_slli_epi16(_mm256_cvtepu8_epi16(y_bytes), 8), _mm256_set1_epi16(128));
    const __m256i crw = _mm256_slli_epi16(_mm256_cvtepu8_epi16(cr_biased), 8);
    const __m256i cbw = _mm256_slli_epi16(_mm256_cvtepu8_epi16(cb_biased), 8);

    // colour transform
    const __m256i yws = _mm256_srli_epi16(yw, 4);
    const __m256i cr0 = _mm256_mulhi_epi16(_mm256_set1_epi16(CR_TO_R), crw);
    const __m256i cb0 = _mm256_mulhi_epi16(_mm256_set1_epi16(CB_TO_G), cbw);
    const __m256i cb1 = _mm256_mulhi_epi16(cbw, _mm256_set1_epi16(CB_TO_B));
    const __m256i cr1 = _mm256_mulhi_epi16(crw, _mm256_set1_epi16(CR_TO_G));
    const __m256i rws = _mm256_add_epi16(cr0, yws);
    const __m256i gwt = _mm256_add_epi16(cb0, yws);
    const __m256i bws = _mm256_add_epi16(yws, cb1);
    const __m256i gws = _mm256_add_epi16(gwt, cr1);

    // descale
    const __m256i rw = _mm256_srai_epi16(rws, 4);
    const __m256i bw = _mm256_srai_epi16(bws, 4);
    const __m256i gw = _mm256_srai_epi16(gws, 4);

    // to bytes, channels interleaved
    const __m256i brb = _mm256_packus_epi16(rw, bw);
    const __m256i gxb = _mm256_packus_epi16(gw, _mm256_set1_epi16(255));
    const __m256i t0 = _mm256_unpacklo_epi8(brb, gxb);
    const __m256i t1 = _mm256_unpackhi_epi8(brb, gxb);
    *lo = _mm256_unpacklo_epi16(t0, t1);
    *hi = _mm256_unpackhi_epi16(t0, t1);
}

// The library's SSE2 loop body: 8 pixels, 4 bytes each, in lo (0-3) and hi (4-7).
KERNEL_HELPER void convert8(const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr, __m128i* lo,
                            __m128i* hi)
{
    const __m128i signflip = _mm_set1_epi8(-0x80);
    const __m128i y_bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(y));
    const __m128i cr_biased = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cr)), signflip);
    const __m128i cb_biased = _mm_xor_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(cb)), signflip);

    const __m128i yw = _mm_unpacklo_epi8(_mm_set1_epi8(static_cast<char>(128)), y_bytes);
    const __m128i crw = _mm_unpacklo_epi8(_mm_setzero_si128(), cr_biased);
    const __m128i cbw = _mm_unpacklo_epi8(_mm_setzero_si128(), cb_biased);

    const __m128i yws = _mm_srli_epi16(yw, 4);
    const __m128i cr0 = _mm_mulhi_epi16(_mm_set1_epi16(CR_TO_R), crw);
    const __m128i cb0 = _mm_mulhi_epi16(_mm_set1_epi16(CB_TO_G), cbw);
    const __m128i cb1 = _mm_mulhi_epi16(cbw, _mm_set1_epi16(CB_TO_B));
    const __m128i cr1 = _mm_mulhi_epi16(crw, _mm_set1_epi16(CR_TO_G));
    const __m128i rws = _mm_add_epi16(cr0, yws);
    const __m128i gwt = _mm_add_epi16(cb0, yws);
    const __m128i bws = _mm_add_epi16(yws, cb1);
    const __m128i gws = _mm_add_epi16(gwt, cr1);

    const __m128i rw = _mm_srai_epi16(rws, 4);
    const __m128i bw = _mm_srai_epi16(bws, 4);
    const __m128i gw = _mm_srai_epi16(gws, 4);

    const __m128i brb = _mm_packus_epi16(rw, bw);
    const __m128i gxb = _mm_packus_epi16(gw, _mm_set1_epi16(255));
    const __m128i t0 = _mm_unpacklo_epi8(brb, gxb);
    const __m128i t1 = _mm_unpackhi_epi8(brb, gxb);
    *lo = _mm_unpacklo_epi16(t0, t1);
    *hi = _mm_unpackhi_epi16(t0, t1);
}

KERNEL_HELPER void store16(std::uint8_t* out, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

} // namespace

void jpeg_ycc_to_rgb_avx2(std::uint8_t* out, const std::uint8_t* y, const std::uint8_t* cb, const std::uint8_t* cr,
                          int count, int step)
{
    int i = 0;
    if (step == 4) {
        for (; i + 15 < count; i += 16) {
            __m256i lo;
            __m256i hi;
            convert16(y + i, cb + i, cr + i, &lo, &hi);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(lo, hi, 0x20));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32), _mm256_permute2x128_si256(lo, hi, 0x31));
            out += 64;
        }
    } else if (step == 3) {
        for (; i + 15 < count; i += 16) {
            __m256i lo;
            __m256i hi;
            convert16(y + i, cb + i, cr + i, &lo, &hi);
            // Pixels 0-3, 4-7, 8-11 and 12-15 as 12 bytes each, joined into 48.
            const __m256i rgb_lo = drop_alpha(lo);
            const __m256i rgb_hi = drop_alpha(hi);
            const __m128i p0 = _mm256_castsi256_si128(rgb_lo);
            const __m128i p1 = _mm256_castsi256_si128(rgb_hi);
            const __m128i p2 = _mm256_extracti128_si256(rgb_lo, 1);
            const __m128i p3 = _mm256_extracti128_si256(rgb_hi, 1);
            store16(out, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
            store16(out + 16, _mm_or_si128(_mm_srli_si128(p1, 4), _mm_slli_si128(p2, 8)));
            store16(out + 32, _mm_or_si128(_mm_srli_si128(p2, 8), _mm_slli_si128(p3, 4)));
            out += 48;
        }
    }
    if ((step == 4 || step == 3) && i + 7 < count) {
        __m128i lo;
        __m128i hi;
        convert8(y + i, cb + i, cr + i, &lo, &hi);
        if (step == 4) {
            store16(out, lo);
            store16(out + 16, hi);
            out += 32;
        } else {
            const __m128i keep = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
            const __m128i p0 = _mm_shuffle_epi8(lo, keep);
            const __m128i p1 = _mm_shuffle_epi8(hi, keep);
            store16(out, _mm_or_si128(p0, _mm_slli_si128(p1, 12)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm_srli_si128(p1, 4));
            out += 24;
        }
        i += 8;
    }

    // The library's scalar loop, which also writes a pixel's fourth byte when step is 3.
    for (; i < count; ++i) {
        const int y_fixed = (y[i] << 20) + (1 << 19);
        const int cr_ = cr[i] - 128;
        const int cb_ = cb[i] - 128;
        int r = y_fixed + cr_ * fixed(1.40200f);
        int g = y_fixed + cr_ * -fixed(0.71414f) +
                static_cast<int>(static_cast<unsigned>(cb_ * -fixed(0.34414f)) & 0xffff0000u);
        int b = y_fixed + cb_ * fixed(1.77200f);
        r >>= 20;
        g >>= 20;
        b >>= 20;
        if (static_cast<unsigned>(r) > 255) r = r < 0 ? 0 : 255;
        if (static_cast<unsigned>(g) > 255) g = g < 0 ? 0 : 255;
        if (static_cast<unsigned>(b) > 255) b = b < 0 ? 0 : 255;
        out[0] = static_cast<std::uint8_t>(r);
        out[1] = static_cast<std::uint8_t>(g);
        out[2] = static_cast<std::uint8_t>(b);
        out[3] = 255;
        out += step;
    }
}
