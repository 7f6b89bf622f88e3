// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// libFuzzer target: the program's JPEG encoder against Debian's unpatched
// writer on small fuzzer-chosen images. The first five bytes choose width and
// height (1 to 64), quality (1 to 100), channels (1 to 4, mostly 3) and
// whether rows are stored bottom up, and which qualities of the ladder a pass
// of fitting codes side by side (whose first, at these sizes always accepted,
// must be the plain writer's JPEG at its quality); the rest, repeated, are
// the pixels. Any differing byte aborts.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fitting.h"
#include "jpeg_writers.h"
#include "ladder_pass.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const int quality = 1 + data[2] % 100;
    const int comp = data[3] < 192 ? 3 : 1 + data[3] % 4;
    const bool flip = (data[4] & 1) != 0;
    const unsigned rungs = 1 + (data[4] >> 1) % ((1u << LADDER_RUNGS) - 1);
    data += 5;
    size -= 5;

    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * comp);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = size > 0 ? data[i % size] : 0;

    const std::vector<std::uint8_t> actual = program_jpeg(pixels.data(), width, height, comp, quality, flip);
    const std::vector<std::uint8_t> expected = plain_jpeg(pixels.data(), width, height, comp, quality, flip);
    if (actual.empty() || actual != expected) {
        std::fprintf(stderr, "jpeg_writer_fuzzer: %dx%d comp %d q%d%s: %zu bytes against %zu\n", width, height, comp,
                     quality, flip ? " flipped" : "", actual.size(), expected.size());
        std::abort();
    }
    if (comp != 3 || flip) return 0;
    const int first = std::countr_zero(rungs);
    unsigned put_off = 0;
    const int accepted = fit_ladder_pass(pixels.data(), width, height, rungs, &put_off);
    const std::vector<std::uint8_t> ladder(output_store.bytes, output_store.bytes + output_store.count);
    const std::vector<std::uint8_t> rung = plain_jpeg(pixels.data(), width, height, 3, QUALITY_LADDER[first], false);
    if (accepted != first || ladder != rung) {
        std::fprintf(stderr, "jpeg_writer_fuzzer: %dx%d, rungs %x: rung %d accepted, %zu bytes against %zu\n", width,
                     height, rungs, accepted, ladder.size(), rung.size());
        std::abort();
    }
    return 0;
}
