// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The writer's AVX2 kernels against their SSE2 twins, float for float and
// coefficient for coefficient. The whole-encode tests (jpeg_writer_test.cpp)
// run only the set this processor gets; these hold the other set to it on
// inputs an encode rarely or never makes. Skipped without AVX2.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "cpu_features.h"
#include "jpeg_writer_kernels.h"

namespace {

// Bytes that end where a page the process may not read begins, so that a
// kernel reading one byte past the image's last pixel crashes the test.
class GuardedBytes {
public:
    // Maps the image rounded up to whole pages plus one more page, then makes that last page
    // unreadable. With 4096-byte pages and size 100, mapped_ is (100 + 4095) / 4096 * 4096 + 4096
    // = 8192, and the guard page starts at base_ + 4096.
    explicit GuardedBytes(std::size_t size) : size_(size)
    {
#ifdef _WIN32
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
#else
        page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
        mapped_ = (size + page_ - 1) / page_ * page_ + page_;
#ifdef _WIN32
        base_ = static_cast<std::uint8_t*>(VirtualAlloc(nullptr, mapped_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        // If the guard page cannot be protected, base_ becomes null and data() returns null. The
        // test's ASSERT then stops it instead of letting it run with no guard.
        if (base_ != nullptr && !VirtualProtect(base_ + mapped_ - page_, page_, PAGE_NOACCESS, &old)) base_ = nullptr;
#else
        void* p = mmap(nullptr, mapped_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = p == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(p);
        // Same rule as on Windows: without a protected last page, data() reports null.
        if (base_ != nullptr && mprotect(base_ + mapped_ - page_, page_, PROT_NONE) != 0) base_ = nullptr;
#endif
    }
    // Releases the whole mapping, guard page included; when construction failed there is nothing
    // to release.
    ~GuardedBytes()
    {
        if (base_ == nullptr) return;
#ifdef _WIN32
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, mapped_);
#endif
    }
    // Copies are deleted so that two objects never unmap the same pages.
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    // Places the size_ bytes so that the last one sits directly before the guard page. In the
    // 100-byte example that is base_ + 3996, and the last byte is base_ + 4095.
    std::uint8_t* data() const { return base_ == nullptr ? nullptr : base_ + mapped_ - page_ - size_; }

private:
    std::size_t size_;
    std::size_t page_ = 0;
    std::size_t mapped_ = 0;
    std::uint8_t* base_ = nullptr;
};

// Compares bytes, not float values, so +0 against -0 and differing NaN bit patterns count as
// mismatches, while equal NaNs count as a match.
bool same_floats(const float* a, const float* b, int count)
{
    return std::memcmp(a, b, sizeof(float) * static_cast<std::size_t>(count)) == 0;
}

enum class Pixels { RANDOM, ZEROS, MAXIMA, ZERO_MAX_ALTERNATING };

// ZERO_MAX_ALTERNATING switches every three bytes: bytes 0 to 2 are 0 and bytes 3 to 5 are 255.
// With comp 3 this alternates black and white pixels; with other comp values the runs straddle
// channels.
void fill(std::uint8_t* bytes, std::size_t size, Pixels pixels, std::mt19937* random)
{
    for (std::size_t i = 0; i < size; ++i) {
        switch (pixels) {
        case Pixels::RANDOM: bytes[i] = static_cast<std::uint8_t>((*random)()); break;
        case Pixels::ZEROS: bytes[i] = 0; break;
        case Pixels::MAXIMA: bytes[i] = 255; break;
        case Pixels::ZERO_MAX_ALTERNATING: bytes[i] = (i / 3) % 2 == 0 ? 0 : 255; break;
        }
    }
}

TEST(JpegWriterKernels, Avx2ColourConversionMatchesSse2)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    const JpegWriterKernels sse2 = jpeg_writer_kernels_sse2();
    const JpegWriterKernels avx2 = jpeg_writer_kernels_avx2();
    std::mt19937 random(5);
    // The outer loop stops once five blocks have failed, which keeps the output short.
    int failures = 0;
    // Widths that leave every count of columns in the last block of both
    // sizes, heights that leave rows over and short images; every block of
    // each image, the image's last byte just before an unreadable page.
    for (int width = 1; width <= 33 && failures < 5; ++width) {
        for (const int height : {1, 7, 16, 21}) {
            for (const int comp : {1, 2, 3, 4}) {
                for (const Pixels pixels : {Pixels::RANDOM, Pixels::ZEROS, Pixels::MAXIMA, Pixels::ZERO_MAX_ALTERNATING}) {
                    // One buffer per combination; width 33, height 21 and comp 4 give 2772 bytes,
                    // all ending at the guard page.
                    const std::size_t size = static_cast<std::size_t>(width) * height * comp;
                    GuardedBytes image(size);
                    ASSERT_NE(image.data(), nullptr);
                    fill(image.data(), size, pixels, &random);
                    for (const int flip : {0, 1}) {
                        for (const int block : {8, 16}) {
                            // With block 16 and width 33, x takes 0, 16 and 32, so the last block
                            // has a single column. Height 21 likewise leaves a last block of 5
                            // rows.
                            for (int y = 0; y < height; y += block) {
                                for (int x = 0; x < width; x += block) {
                                    float expected[3][256];
                                    float actual[3][256];
                                    // The arrays are sized for the 16 x 16 case; only the first
                                    // block * block floats of each plane are compared below.
                                    sse2.block_to_ycc(image.data(), width, height, comp, flip, x, y, block, expected[0],
                                                      expected[1], expected[2]);
                                    avx2.block_to_ycc(image.data(), width, height, comp, flip, x, y, block, actual[0],
                                                      actual[1], actual[2]);
                                    const int n = block * block;
                                    // Compares only n floats, so array entries past an 8 x 8 block
                                    // never affect the result.
                                    if (same_floats(expected[0], actual[0], n) && same_floats(expected[1], actual[1], n) &&
                                        same_floats(expected[2], actual[2], n)) {
                                        continue;
                                    }
                                    ++failures;
                                    ADD_FAILURE() << width << "x" << height << " comp " << comp << (flip ? " flipped" : "")
                                                  << " pixels " << static_cast<int>(pixels) << ": block " << block
                                                  << " at " << x << "," << y;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}

// Finite floats of every exponent, so that the four terms of an average
// round differently in any other order of addition.
float any_float(std::mt19937* random)
{
    for (;;) {
        // Reinterprets 32 random bits as a float through memcpy, so any exponent and sign can come
        // up, denormals and zeros included.
        const auto bits = static_cast<std::uint32_t>((*random)());
        float f = 0;
        std::memcpy(&f, &bits, sizeof f);
        // f == f rejects NaN, and f - f == 0 rejects infinities, since infinity minus infinity is
        // NaN.
        if (f == f && f - f == 0) return f;
    }
}

TEST(JpegWriterKernels, Avx2ChromaAveragesMatchSse2)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(11);
    std::uniform_real_distribution<float> chroma(-128.0f, 128.0f);
    // Even rounds take values from the chroma range; odd rounds take any finite float.
    for (int round = 0; round < 200; ++round) {
        float block16[256];
        for (float& f : block16) f = round % 2 == 0 ? chroma(random) : any_float(&random);
        float expected[64];
        float actual[64];
        // Both kernels reduce the 16 x 16 block of 256 floats to 64 outputs, and the two results
        // must match bit for bit.
        jpeg_subsample_chroma_sse2(block16, expected);
        jpeg_subsample_chroma_avx2(block16, actual);
        ASSERT_TRUE(same_floats(expected, actual, 64)) << "round " << round;
    }
}

enum class Samples { RANDOM, LOWEST, HIGHEST, CHECKERBOARD, ONE_SPIKE };

// Index i is read as row-major in a 16-wide block. CHECKERBOARD flips on the parity of i xor its
// row, so i = 0 gives -128, i = 1 gives 127 and i = 16 gives 127. ONE_SPIKE is non-zero only at
// index 37.
float sample(Samples samples, int i, std::mt19937* random)
{
    switch (samples) {
    case Samples::RANDOM: return std::uniform_real_distribution<float>(-128.0f, 127.0f)(*random);
    case Samples::LOWEST: return -128.0f;
    case Samples::HIGHEST: return 127.0f;
    case Samples::CHECKERBOARD: return ((i ^ (i / 16)) & 1) != 0 ? 127.0f : -128.0f;
    case Samples::ONE_SPIKE: return i == 37 ? 127.0f : 0.0f;
    }
    // Reached only for a value outside the enumerators; it keeps every path returning.
    return 0;
}

TEST(JpegWriterKernels, Avx2DctPairMatchesSse2)
{
    if (!cpu_has_avx2()) GTEST_SKIP() << "no AVX2 on this processor";
    std::mt19937 random(17);
    // Tables of the encoder's range, and one that sends coefficients past
    // 16 bits (multiples of 65536 among them), where a mask made by packing
    // without saturation would miss non-zero values.
    float tables[3][64];
    // Tables 0 and 1 stay within 1/2040 to 1/8. Table 2 alternates 65536 / 64 on even entries and
    // 40000 on odd ones.
    for (int i = 0; i < 64; ++i) {
        tables[0][i] = std::uniform_real_distribution<float>(1.0f / 2040, 1.0f / 8)(random);
        tables[1][i] = 1.0f / 8;
        tables[2][i] = i % 2 == 0 ? 65536.0f / 64 : 40000.0f;
    }
    const Samples kinds[] = {Samples::RANDOM, Samples::LOWEST, Samples::HIGHEST, Samples::CHECKERBOARD,
                             Samples::ONE_SPIKE};
    int failures = 0;
    for (const auto& table : tables) {
        for (const Samples first : kinds) {
            for (const Samples second : kinds) {
                // A 16 x 16 luma block's pairs, and two 8 x 8 chroma blocks.
                float luma[256];
                float chroma[2][64];
                // The left 8 columns of every 16-wide row come from the first kind and the right 8
                // from the second, so each block of a luma pair gets one kind.
                for (int i = 0; i < 256; ++i) luma[i] = sample(i % 16 < 8 ? first : second, i, &random);
                for (int i = 0; i < 64; ++i) {
                    chroma[0][i] = sample(first, i, &random);
                    chroma[1][i] = sample(second, i, &random);
                }
                struct Pair {
                    const float* block0;
                    const float* block1;
                    int stride;
                };
                // These are the upper pair (offsets 0 and 8) and the lower pair (offset 128, eight
                // rows of 16), both with stride 16, and the two chroma blocks with stride 8.
                const Pair pairs[] = {{luma, luma + 8, 16}, {luma + 128, luma + 136, 16}, {chroma[0], chroma[1], 8}};
                for (const Pair& pair : pairs) {
                    alignas(16) std::int32_t expected[2][64];
                    alignas(16) std::int32_t actual[2][64];
                    // There is one mask per block, compared exactly alongside the coefficients.
                    std::uint64_t expected_mask[2];
                    std::uint64_t actual_mask[2];
                    jpeg_dct_quantize_pair_sse2(pair.block0, pair.block1, pair.stride, table, expected, expected_mask);
                    jpeg_dct_quantize_pair_avx2(pair.block0, pair.block1, pair.stride, table, actual, actual_mask);
                    if (std::memcmp(expected, actual, sizeof expected) == 0 && expected_mask[0] == actual_mask[0] &&
                        expected_mask[1] == actual_mask[1]) {
                        continue;
                    }
                    ++failures;
                    ADD_FAILURE() << "table " << (&table - tables) << ", samples " << static_cast<int>(first) << " and "
                                  << static_cast<int>(second) << ", stride " << pair.stride;
                    // The test ends after the sixth failing pair.
                    if (failures > 5) return;
                }
            }
        }
    }
}

TEST(JpegWriterKernels, OneTransformQuantisedByEachTableMatchesTheOneStepKernel)
{
    // The ladder transforms a pair once and quantises it at every quality:
    // each set's two steps must give what SSE2's one step gives, for each
    // table in turn, from the same transformed pair.
    std::vector<JpegWriterKernels> sets = {jpeg_writer_kernels_sse2()};
    // SSE2's two-step path is checked on every processor; the AVX2 set is added only where the
    // processor has AVX2.
    if (cpu_has_avx2()) sets.push_back(jpeg_writer_kernels_avx2());
    std::mt19937 random(23);
    float tables[4][64];
    for (int i = 0; i < 64; ++i) {
        tables[0][i] = std::uniform_real_distribution<float>(1.0f / 2040, 1.0f / 8)(random);
        tables[1][i] = 1.0f / 8;
        tables[2][i] = std::uniform_real_distribution<float>(1.0f / 2040, 1.0f / 8)(random);
        tables[3][i] = i % 2 == 0 ? 65536.0f / 64 : 40000.0f;
    }
    const Samples kinds[] = {Samples::RANDOM, Samples::CHECKERBOARD, Samples::ONE_SPIKE, Samples::LOWEST};
    for (const JpegWriterKernels& set : sets) {
        for (const Samples first : kinds) {
            for (const Samples second : kinds) {
                float luma[256];
                for (int i = 0; i < 256; ++i) luma[i] = sample(i % 16 < 8 ? first : second, i, &random);
                // Offset 0 covers the upper pair of 8 x 8 blocks and offset 128 the lower pair.
                for (const int top : {0, 128}) {
                    JpegDctPair pair;
                    // The pair is transformed once and then quantised by all four tables in turn.
                    // If quantising altered the pair, the later tables would stop matching.
                    set.dct_pair(luma + top, luma + top + 8, 16, &pair);
                    for (const auto& table : tables) {
                        alignas(16) std::int32_t expected[2][64];
                        alignas(16) std::int32_t actual[2][64];
                        std::uint64_t expected_mask[2];
                        std::uint64_t actual_mask[2];
                        // The reference is SSE2's one-step kernel, run on the same samples for
                        // each table.
                        jpeg_dct_quantize_pair_sse2(luma + top, luma + top + 8, 16, table, expected, expected_mask);
                        set.quantize_pair(&pair, table, actual, actual_mask);
                        // The first number in the message is the set's index: 0 for SSE2, 1 for
                        // AVX2.
                        ASSERT_EQ(std::memcmp(expected, actual, sizeof expected), 0)
                            << (&set - sets.data()) << " table " << (&table - tables);
                        ASSERT_EQ(expected_mask[0], actual_mask[0]);
                        ASSERT_EQ(expected_mask[1], actual_mask[1]);
                    }
                }
            }
        }
    }
}

} // namespace
