// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "jpeg_decoder_kernels.h"

#include "cpu_features.h"

void choose_jpeg_decoder_kernels(JpegIdct** idct, JpegYccToRgb** ycc_to_rgb, JpegUpsampleHv2** upsample_hv2,
                                 JpegIdctPair** idct_pair)
{
    // One block fills half an AVX2 register: single blocks keep the
    // library's SSE2 IDCT.
    (void)idct;
    if (!cpu_has_avx2()) return;
    *ycc_to_rgb = jpeg_ycc_to_rgb_avx2;
    *upsample_hv2 = jpeg_upsample_hv2_avx2;
    *idct_pair = jpeg_idct_pair_avx2;
}
