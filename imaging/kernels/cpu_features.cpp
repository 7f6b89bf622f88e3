// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "cpu_features.h"

#include <cpuid.h>

namespace {

// The extended control register XCR0: which register states the system saves.
unsigned xcr0_low()
{
    unsigned low = 0;
    unsigned high = 0;
    // volatile: never to be moved before the OSXSAVE test that guards it.
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return low;
}

} // namespace

bool cpu_has_avx2()
{
#ifdef PIXELZAUN_KERNELS_SSE2_ONLY
    // A build for measuring the SSE2 kernels on any processor.
    return false;
#endif
    unsigned a = 0;
    unsigned b = 0;
    unsigned c = 0;
    unsigned d = 0;
    if (__get_cpuid_max(0, nullptr) < 7) return false;
    __cpuid(1, a, b, c, d);
    // AVX, and XGETBV (OSXSAVE) to ask the system whether it saves the
    // upper halves: without that, a task switch would lose them.
    const unsigned osxsave = 1u << 27;
    const unsigned avx = 1u << 28;
    if ((c & (osxsave | avx)) != (osxsave | avx)) return false;
    const unsigned sse_and_avx_state = (1u << 1) | (1u << 2);
    if ((xcr0_low() & sse_and_avx_state) != sse_and_avx_state) return false;
    __cpuid_count(7, 0, a, b, c, d);
    const unsigned avx2 = 1u << 5;
    return (b & avx2) != 0;
}
