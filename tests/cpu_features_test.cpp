// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The processor check that chooses the AVX2 kernels, against what the system
// says of the processor: Linux lists avx2 among a CPU's flags only when the
// CPU has it and the kernel saves its registers. Under an emulated processor
// without AVX2, where /proc/cpuinfo still describes the host, the test run
// says so through PIXELZAUN_TEST_CPU_WITHOUT_AVX2; a build held to the SSE2
// kernels (PIXELZAUN_KERNELS=sse2) must answer no everywhere.
#include "cpu_features.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

TEST(CpuFeatures, Avx2IsChosenExactlyWhenTheSystemReportsIt)
{
#ifdef PIXELZAUN_KERNELS_SSE2_ONLY
    const bool sse2_build = true;
#else
    const bool sse2_build = false;
#endif
    if (sse2_build || std::getenv("PIXELZAUN_TEST_CPU_WITHOUT_AVX2") != nullptr) {
        EXPECT_FALSE(cpu_has_avx2());
        return;
    }
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line) && line.rfind("flags", 0) != 0) {
    }
    if (line.empty()) GTEST_SKIP() << "no /proc/cpuinfo to compare with";
    const bool listed = (line + " ").find(" avx2 ") != std::string::npos;
    EXPECT_EQ(cpu_has_avx2(), listed);
}

} // namespace
