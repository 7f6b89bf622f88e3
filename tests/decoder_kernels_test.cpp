// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The decoder's AVX2 kernels against the library's own SSE2 ones (from the
// plain header), byte for byte, with every byte around the output compared
// too: random inputs, and those at the edges of the arithmetic (saturating
// coefficients, all-0 and all-255 samples, the largest steps between
// neighbours) at every length that leaves 0 to 15 samples past the vector loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cpu_features.h"
#include "jpeg_decoder_kernels.h"
#include "plain_decoder_kernels.h"

namespace {

constexpr std::uint8_t UNWRITTEN = 0xA5;

// A fill of coefficients: the k-th value from a random source.
using CoefficientFill = short (*)(std::mt19937&, int);

const std::vector<std::pair<const char*, CoefficientFill>> COEFFICIENT_FILLS = {
    {"typical", [](std::mt19937& r, int) { return static_cast<short>(static_cast<int>(r() % 2048) - 1024); }},
    {"any", [](std::mt19937& r, int) { return static_cast<short>(r()); }},
    {"zero", [](std::mt19937&, int) { return short{0}; }},
    {"max", [](std::mt19937&, int) { return short{32767}; }},
    {"min", [](std::mt19937&, int) { return short{-32768}; }},
    {"dc max", [](std::mt19937&, int k) { return static_cast<short>(k == 0 ? 32767 : 0); }},
    {"dc min", [](std::mt19937&, int k) { return static_cast<short>(k == 0 ? -32768 : 0); }},
    {"checkerboard", [](std::mt19937&, int k) { return static_cast<short>((k / 8 + k) % 2 ? 32767 : -32768); }},
    {"extremes", [](std::mt19937& r, int) {
         const short values[] = {-32768, -32767, -1, 0, 1, 32767};
         return values[r() % 6];
     }},
};

// Where the pair kernel writes its two blocks: the first plane's row length
// and the first block's column; the second block's, in a plane of its own
// unless stride1 is 0 (then in the first plane, as two luma blocks).
struct PairLayout {
    const char* name;
    int stride0;
    int x0;
    int stride1;
    int x1;
};

const PairLayout PAIR_LAYOUTS[] = {
    {"side by side in one plane", 40, 3, 0, 11},
    {"two planes, the second's rows shorter", 40, 3, 24, 5},
    {"two planes, the first's rows shorter", 16, 8, 48, 1},
    {"two planes one block wide", 8, 0, 8, 0},
};

// A plane of 10 rows, the blocks in rows 1 to 8, every other byte UNWRITTEN.
std::vector<std::uint8_t> blank_plane(int stride)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(stride) * 10, UNWRITTEN);
}

TEST(DecoderKernels, IdctPairAsTwoCallsOfTheLibrarysIdct)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(7);
    for (const PairLayout& layout : PAIR_LAYOUTS) {
        const bool one_plane = layout.stride1 == 0;
        const int stride1 = one_plane ? layout.stride0 : layout.stride1;
        // Each fill beside each other one, so that a half never borrows from the other.
        for (const auto& [name0, fill0] : COEFFICIENT_FILLS) {
            for (const auto& [name1, fill1] : COEFFICIENT_FILLS) {
                for (int trial = 0; trial < 4; ++trial) {
                    alignas(16) short data0[64];
                    alignas(16) short data1[64];
                    for (int k = 0; k < 64; ++k) data0[k] = fill0(random, k);
                    for (int k = 0; k < 64; ++k) data1[k] = fill1(random, k);
                    alignas(16) short copy0[64];
                    alignas(16) short copy1[64];
                    std::copy(data0, data0 + 64, copy0);
                    std::copy(data1, data1 + 64, copy1);

                    std::vector<std::uint8_t> ours[2] = {blank_plane(layout.stride0), blank_plane(stride1)};
                    std::vector<std::uint8_t> plain[2] = {ours[0], ours[1]};
                    auto at = [&](std::vector<std::uint8_t>* planes, int block) {
                        if (block == 0) return planes[0].data() + layout.stride0 + layout.x0;
                        return planes[one_plane ? 0 : 1].data() + stride1 + layout.x1;
                    };
                    jpeg_idct_pair_avx2(at(ours, 0), layout.stride0, at(ours, 1), stride1, copy0, copy1);
                    plain_idct(at(plain, 0), layout.stride0, data0);
                    plain_idct(at(plain, 1), stride1, data1);
                    for (int plane = 0; plane < 2; ++plane)
                        ASSERT_EQ(ours[plane], plain[plane]) << layout.name << ", plane " << plane << ": " << name0
                                                             << " with " << name1 << ", trial " << trial;
                }
            }
        }
    }
}

// Samples of one channel: the i-th of count.
using SampleFill = std::uint8_t (*)(std::mt19937&, int);

const std::vector<std::pair<const char*, SampleFill>> SAMPLE_FILLS = {
    {"random", [](std::mt19937& r, int) { return static_cast<std::uint8_t>(r()); }},
    {"0", [](std::mt19937&, int) { return std::uint8_t{0}; }},
    {"255", [](std::mt19937&, int) { return std::uint8_t{255}; }},
    {"0 and 255 in turn", [](std::mt19937&, int i) { return static_cast<std::uint8_t>(i % 2 ? 255 : 0); }},
    {"255 and 0 in turn", [](std::mt19937&, int i) { return static_cast<std::uint8_t>(i % 2 ? 0 : 255); }},
    {"0 or 255", [](std::mt19937& r, int) { return static_cast<std::uint8_t>(r() % 2 ? 255 : 0); }},
};

std::vector<std::uint8_t> samples(SampleFill fill, std::mt19937& random, int count)
{
    std::vector<std::uint8_t> out(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) out[static_cast<std::size_t>(i)] = fill(random, i);
    return out;
}

// Lengths with every remainder after 16 and 8 samples, and a long row.
std::vector<int> lengths()
{
    std::vector<int> out;
    for (int n = 1; n <= 49; ++n) out.push_back(n);
    out.push_back(1001);
    return out;
}

TEST(DecoderKernels, YccToRgbAsTheLibrary)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(11);
    for (const auto& [name_y, fill_y] : SAMPLE_FILLS) {
        for (const auto& [name_c, fill_c] : SAMPLE_FILLS) {
            for (const int count : lengths()) {
                // Cb and Cr from one fill but apart, so that a swap shows.
                const std::vector<std::uint8_t> y = samples(fill_y, random, count);
                const std::vector<std::uint8_t> cb = samples(fill_c, random, count);
                std::vector<std::uint8_t> cr = samples(fill_c, random, count);
                for (std::uint8_t& c : cr) c = static_cast<std::uint8_t>(c ^ 0x5A);
                const std::string what = std::string("Y ") + name_y + ", Cb/Cr " + name_c + ", " +
                                         std::to_string(count) + " pixels";

                std::vector<std::uint8_t> ours(static_cast<std::size_t>(count) * 4 + 16, UNWRITTEN);
                std::vector<std::uint8_t> plain(ours);
                jpeg_ycc_to_rgb_avx2(ours.data(), y.data(), cb.data(), cr.data(), count, 4);
                plain_ycc_to_rgb(plain.data(), y.data(), cb.data(), cr.data(), count, 4);
                ASSERT_EQ(ours, plain) << what << ", 4 bytes a pixel";

                // The plain library converts 3-byte pixels in its scalar loop,
                // which writes a fourth byte (255) after each pixel, the last
                // one's past the row; the vector loops write none.
                std::fill(ours.begin(), ours.end(), UNWRITTEN);
                std::fill(plain.begin(), plain.end(), UNWRITTEN);
                jpeg_ycc_to_rgb_avx2(ours.data(), y.data(), cb.data(), cr.data(), count, 3);
                plain_ycc_to_rgb(plain.data(), y.data(), cb.data(), cr.data(), count, 3);
                const std::size_t bytes = static_cast<std::size_t>(count) * 3;
                ASSERT_TRUE(std::equal(ours.begin(), ours.begin() + static_cast<std::ptrdiff_t>(bytes), plain.begin()))
                    << what << ", 3 bytes a pixel";
                const std::uint8_t after = ours[bytes];
                EXPECT_EQ(after, count % 8 ? 255 : UNWRITTEN) << what << ", the byte after the row";
                for (std::size_t i = bytes + 1; i < ours.size(); ++i) ASSERT_EQ(ours[i], UNWRITTEN) << what;
            }
        }
    }
}

TEST(DecoderKernels, UpsampleHv2AsTheLibrary)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2";
    std::mt19937 random(13);
    for (const auto& [name_near, fill_near] : SAMPLE_FILLS) {
        for (const auto& [name_far, fill_far] : SAMPLE_FILLS) {
            for (const int w : lengths()) {
                // Exactly w samples each, so that a read past them shows under AddressSanitizer.
                std::vector<std::uint8_t> in_near = samples(fill_near, random, w);
                std::vector<std::uint8_t> in_far = samples(fill_far, random, w);
                std::vector<std::uint8_t> ours(static_cast<std::size_t>(w) * 2 + 32, UNWRITTEN);
                std::vector<std::uint8_t> plain(ours);
                EXPECT_EQ(jpeg_upsample_hv2_avx2(ours.data() + 1, in_near.data(), in_far.data(), w, 2), ours.data() + 1);
                plain_upsample_hv2(plain.data() + 1, in_near.data(), in_far.data(), w);
                ASSERT_EQ(ours, plain) << "near " << name_near << ", far " << name_far << ", " << w << " samples";
            }
        }
    }
}

} // namespace
