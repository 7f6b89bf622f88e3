// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The choice of the writer's kernel set, and the patch's block hooks.
#include "jpeg_writer_kernels.h"

#include "cpu_features.h"

JpegWriterKernels jpeg_writer_kernels_sse2()
{
    // Initialiser order follows the fields of JpegWriterKernels: block_to_ycc, subsample_chroma,
    // dct_quantize_pair, dct_pair, quantize_pair.
    return {jpeg_block_to_ycc_sse2, jpeg_subsample_chroma_sse2, jpeg_dct_quantize_pair_sse2, jpeg_dct_pair_sse2,
            jpeg_quantize_pair_sse2};
}

JpegWriterKernels jpeg_writer_kernels_avx2()
{
    return {jpeg_block_to_ycc_avx2, jpeg_subsample_chroma_avx2, jpeg_dct_quantize_pair_avx2, jpeg_dct_pair_avx2,
            jpeg_quantize_pair_avx2};
}

JpegWriterKernels jpeg_writer_kernels()
{
    // Tested on every call, so an encode keeps the returned set for all its blocks; a JpegDctPair
    // must be quantised by the set that transformed it.
    return cpu_has_avx2() ? jpeg_writer_kernels_avx2() : jpeg_writer_kernels_sse2();
}

int jpeg_process_block(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count, const float* block,
                       int du_stride, const float* fdtbl, int dc, const unsigned short dc_table[256][2],
                       const unsigned short ac_table[256][2])
{
    // The DCT kernel needs natural 16-byte aligned.
    alignas(16) std::int32_t natural[64];
    // Always the SSE2 single-block kernel, even on AVX2 processors.
    const std::uint64_t nonzero = jpeg_dct_quantize_sse2(block, du_stride, fdtbl, natural);
    // The returned DC value is the dc the caller passes for that component's next block.
    return jpeg_encode_block(func, context, bit_buf, bit_count, natural, nonzero, dc, dc_table, ac_table);
}

void jpeg_process_block_pair(const JpegWriterKernels& kernels, JpegWriteFunc* func, void* context, int* bit_buf,
                             int* bit_count, const float* block0, const float* block1, int du_stride,
                             const float* fdtbl, int* dc0, int* dc1, const unsigned short dc_table[256][2],
                             const unsigned short ac_table[256][2])
{
    alignas(16) std::int32_t natural[2][64];
    std::uint64_t nonzero[2];
    // Both blocks are quantised by the same fdtbl.
    kernels.dct_quantize_pair(block0, block1, du_stride, fdtbl, natural, nonzero);
    // Coded in turn, so when dc0 and dc1 are one variable, block 1 follows block 0's DC value.
    jpeg_encode_block_pair(func, context, bit_buf, bit_count, natural, nonzero, dc0, dc1, dc_table, ac_table);
}
