// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The program's patched decoder on a heap that refuses its n-th request, for
// every n up to the load that succeeds: each refused load must leave no block
// held. The library's functions stay private to this unit, which counts the
// blocks it hands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "test_images.h"

namespace {

int requests_before_failure = -1; // below 0: never fail
int blocks_held = 0;

void* counted_malloc(std::size_t size)
{
    if (requests_before_failure == 0) return nullptr;
    if (requests_before_failure > 0) --requests_before_failure;
    ++blocks_held;
    return std::calloc(1, size == 0 ? 1 : size);
}

void* counted_realloc(void* block, std::size_t size)
{
    if (block == nullptr) return counted_malloc(size);
    if (requests_before_failure == 0) return nullptr;
    if (requests_before_failure > 0) --requests_before_failure;
    return std::realloc(block, size == 0 ? 1 : size);
}

void counted_free(void* block)
{
    if (block != nullptr) --blocks_held;
    std::free(block);
}

} // namespace

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 32768
#define STBI_MALLOC(size) counted_malloc(size)
#define STBI_REALLOC(block, size) counted_realloc(block, size)
#define STBI_FREE(block) counted_free(block)
#include <stb/stb_image.h>

namespace {

TEST(DecoderAllocationFailure, EveryRefusedRequestLeavesNoBlockHeld)
{
    // 16-bit PNGs (their reduction to 8 bits is the last request), plain and
    // interlaced, and JPEGs of one interleaved scan, of several (progressive)
    // and of one grey component.
    const char* const files[] = {"pngsuite/basn6a16.png", "pngsuite/basi2c16.png", "pngsuite/basn0g16.png",
                                 "pngsuite/basn2c08.png", "jpeg/testorig.jpg",     "jpeg/testimgp.jpg",
                                 "jpeg/testimggray.jpg"};
    for (const char* name : files) {
        const std::vector<std::uint8_t> bytes = read_file(data_path(name));
        int failures = 0;
        for (int n = 0;; ++n) {
            ASSERT_LT(n, 1000) << name << " never loads";
            requests_before_failure = n;
            int width = 0;
            int height = 0;
            int channels = 0;
            stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height,
                                                    &channels, 4);
            requests_before_failure = -1;
            if (pixels != nullptr) {
                stbi_image_free(pixels);
                EXPECT_EQ(blocks_held, 0) << name << " after its load";
                break;
            }
            EXPECT_EQ(blocks_held, 0) << name << " with request " << n << " refused";
            blocks_held = 0;
            ++failures;
        }
        EXPECT_GT(failures, 1) << name;
    }
}

} // namespace
