// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// Fitting codes the attempts at one size side by side (imaging/ladder_pass.h).
// What it accepts must be what separate encodes by Debian's unpatched writer
// give: the JPEG of the first quality of the ladder that fits, byte for byte,
// whichever quality that is and however many passes it takes to find it.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "fitting.h"
#include "jpeg_writers.h"
#include "ladder_pass.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// flat_rows rows of mid-grey, whose blocks cost the least a block can, above
// rows of random pixels, which cost about the same in every row of blocks.
Bytes picture(int w, int h, int flat_rows, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes pixels(static_cast<std::size_t>(w) * h * 3, 128);
    for (std::size_t i = static_cast<std::size_t>(w) * flat_rows * 3; i < pixels.size(); ++i) {
        pixels[i] = static_cast<std::uint8_t>(random());
    }
    return pixels;
}

struct Attempt {
    int rung; // -1 when no quality fits
    Bytes jpeg;
};

// The ladder at one size as separate encodes of the plain writer run it.
Attempt plain_ladder(const Bytes& pixels, int w, int h)
{
    for (int k = 0; k < LADDER_RUNGS; ++k) {
        Bytes jpeg = plain_jpeg(pixels.data(), w, h, 3, QUALITY_LADDER[k], false);
        if (!jpeg.empty() && jpeg.size() <= MAX_JPEG_BYTES) return {k, jpeg};
    }
    return {-1, {}};
}

// Rows of noise, w wide, at which the plain JPEG at quality QUALITY_LADDER[rung]
// reaches the limit, from the bytes of 64 and 128 rows.
int rows_at_the_limit(int rung, int w)
{
    const auto bytes = [&](int rows) {
        const Bytes pixels = picture(w, rows, 0, 1);
        return static_cast<double>(plain_jpeg(pixels.data(), w, rows, 3, QUALITY_LADDER[rung], false).size());
    };
    const double at64 = bytes(64);
    const double per_row = (bytes(128) - at64) / 64;
    return 64 + static_cast<int>((static_cast<double>(MAX_JPEG_BYTES) - at64) / per_row);
}

// Rows of noise at which the plain ladder accepts rung, midway between the
// heights at which it and the rung above it reach the limit.
int rows_landing_on(int rung, int w)
{
    const int fits_up_to = rows_at_the_limit(rung, w);
    const int refused_from = rung == 0 ? fits_up_to * 3 / 4 : rows_at_the_limit(rung - 1, w);
    return (fits_up_to + refused_from) / 2;
}

Bytes stored()
{
    return Bytes(output_store.bytes, output_store.bytes + output_store.count);
}

TEST(Ladder, AcceptsWhatSeparateEncodesOfThePlainWriterWouldAtEveryRung)
{
    // Noise of a height that lands on each rung; the rungs after an accepted
    // one are still being coded (or were put off) when it is accepted.
    const int w = 1024;
    for (int rung = 0; rung < LADDER_RUNGS; ++rung) {
        const int h = rows_landing_on(rung, w);
        Bytes pixels = picture(w, h, 0, 2);
        const Attempt expected = plain_ladder(pixels, w, h);
        ASSERT_EQ(expected.rung, rung) << "no image lands on rung " << rung << " at " << w << "x" << h;
        ASSERT_TRUE(fit_jpeg(pixels.data(), w, h)) << rung;
        EXPECT_EQ(stored(), expected.jpeg) << "rung " << rung << ", " << w << "x" << h;
    }
}

TEST(Ladder, ARungThatLookedLikeFittingButIsRefusedLeavesTheRestToASecondPass)
{
    // Three quarters grey, then noise that only quality 78 fits: after the
    // grey rows quality 90 looks like fitting by far, so the rungs after it
    // are put off, until the noise pushes it over the limit.
    const int w = 1024;
    const int noise_rows = rows_landing_on(1, w);
    const int h = 4 * noise_rows;
    Bytes pixels = picture(w, h, h - noise_rows, 3);
    const Attempt expected = plain_ladder(pixels, w, h);
    ASSERT_EQ(expected.rung, 1);

    unsigned put_off = 0;
    EXPECT_EQ(fit_ladder_pass(pixels.data(), w, h, 0xF, &put_off), -1);
    EXPECT_EQ(put_off, 0xEu);
    EXPECT_EQ(fit_ladder_pass(pixels.data(), w, h, put_off, &put_off), 1);
    EXPECT_EQ(stored(), expected.jpeg);

    ASSERT_TRUE(fit_jpeg(pixels.data(), w, h));
    EXPECT_EQ(stored(), expected.jpeg);
}

TEST(Ladder, SmallAndRaggedImagesAsThePlainWriter)
{
    // Blocks cut by the right and bottom edges, and images smaller than one.
    const int sizes[][2] = {{1, 1}, {5, 1}, {1, 5}, {15, 31}, {16, 16}, {17, 33}, {33, 17}, {250, 7}};
    for (const auto& size : sizes) {
        Bytes pixels = picture(size[0], size[1], 0, 4);
        const Attempt expected = plain_ladder(pixels, size[0], size[1]);
        ASSERT_EQ(expected.rung, 0);
        ASSERT_TRUE(fit_jpeg(pixels.data(), size[0], size[1]));
        EXPECT_EQ(stored(), expected.jpeg) << size[0] << "x" << size[1];
    }
}

TEST(Ladder, APassWithoutRungsOrThatTheEncoderRefusesAcceptsNothing)
{
    Bytes pixels = picture(8, 8, 0, 5);
    const struct {
        const char* name;
        int w;
        unsigned rungs;
    } cases[] = {{"no rung", 8, 0}, {"width 0", 0, 0xF}};
    for (const auto& c : cases) {
        output_store.count = 7;
        unsigned put_off = 1;
        EXPECT_EQ(fit_ladder_pass(pixels.data(), c.w, 8, c.rungs, &put_off), -1) << c.name;
        EXPECT_EQ(put_off, 0u) << c.name;
    }
}

} // namespace
