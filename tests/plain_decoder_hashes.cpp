// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// Prints, for each file named, the pixels the plain library gives: Debian's
// stb_image.h as fetched, without the program's patches, heap limits or
// marker walk, flattened onto white by the formula alone. Its output is the
// table in data/plain_decoder_pixels.txt, which the patched decoder must
// reproduce:
//   plain_decoder_hashes FILES... > tests/data/plain_decoder_pixels.txt
// (run from tests/data with paths relative to it). Refused files print nothing.
// A damaged file may make the library read plane bytes it never wrote; its
// blocks are zeroed here, as the program's heap zeroes them, so that those
// pixels do not depend on what an earlier file left on the heap.
#include <cstdlib>
#include <cstring>

static void* zeroed_realloc(void* block, std::size_t old_size, std::size_t new_size)
{
    auto* grown = static_cast<unsigned char*>(std::realloc(block, new_size));
    if (grown != nullptr && new_size > old_size) std::memset(grown + old_size, 0, new_size - old_size);
    return grown;
}

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_MAX_DIMENSIONS 32768
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC_SIZED(block, old_size, new_size) zeroed_realloc(block, old_size, new_size)
#define STBI_FREE(block) std::free(block)
#include <stb-plain/stb_image.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        int w = 0;
        int h = 0;
        int channels = 0;
        stbi_uc* rgba = stbi_load(argv[i], &w, &h, &channels, 4);
        if (rgba == nullptr) continue;
        std::uint64_t hash = 14695981039346656037ull;
        const std::uint64_t n = static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h);
        for (std::uint64_t p = 0; p < n; ++p) {
            const std::uint32_t a = rgba[4 * p + 3];
            for (int c = 0; c < 3; ++c) {
                const std::uint32_t v = (rgba[4 * p + c] * a + (255 - a) * 255 + 127) / 255;
                hash = (hash ^ v) * 1099511628211ull;
            }
        }
        std::printf("%016" PRIx64 " %d %d %s\n", hash, w, h, argv[i]);
        stbi_image_free(rgba);
    }
    return 0;
}
