// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// What the processor the program runs on can do beyond x86-64's baseline.

// True when the CPU has AVX2 and the operating system saves the 256-bit
// registers on a task switch; only then may the *_avx2 kernels run. Asked
// anew by each caller (once a decode or an encode): nothing is cached.
bool cpu_has_avx2();
