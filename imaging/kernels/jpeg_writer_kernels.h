// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// The JPEG writer's inner steps on vector registers. Each kernel does what
// one loop of stb_image_write's encoder does, with the same float operations
// in the same order, so its results are the library's to the bit; the patch
// jpeg-writer-vector-kernels routes the library's loops here. Each step has
// an SSE2 kernel, for every x86-64 processor, and an AVX2 one, and an encode
// takes one set of them (jpeg_writer_kernels) for all its blocks.
#include <cstdint>

// The encoder's write callback (stbi_write_func).
using JpegWriteFunc = void(void* context, void* data, int size);

// The kernels pass blocks in a layout of their own, which spares the DCT one
// of its two transposes: the 8 x 8 quadrants of a size x size block (size 8
// or 16) lie where the library addresses them (quadrant row R, column C from
// float 8 * R * size + 8 * C, rows size floats apart), but each is stored
// transposed, pixel (r, c) of a quadrant at c * size + r. The library only
// hands these arrays from one hook to the next, so the hooks of the patch
// must be defined together.

// One block of size x size pixels (8 or 16) from the top-left pixel (x, y) of
// width x height pixels of comp channels, rows from the top unless flip is
// set; columns and rows past the image repeat its last ones. Writes the
// encoder's level-shifted Y and its U and V in the block layout. Reads no
// byte outside the image.
using JpegBlockToYcc = void(const std::uint8_t* data, int width, int height, int comp, int flip, int x, int y,
                            int size, float* Y, float* U, float* V);

// The 8 x 8 averages of the 2 x 2 groups of a 16 x 16 chroma block, both in
// the block layout.
using JpegSubsampleChroma = void(const float* block16, float* block8);

// Forward DCT of two 8 x 8 quadrants (in the block layout: pixel (r, c) at
// c * du_stride + r), both quantised by fdtbl (the encoder's scaled
// reciprocal table, row by row), into natural[0] and natural[1] (row by row,
// 16-byte aligned).
// nonzero[k] gets the mask of block k's non-zero coefficients in zigzag
// order: bit i for the library's zigzag position i. Leaves the blocks
// unchanged.
using JpegDctQuantizePair = void(const float* block0, const float* block1, int du_stride, const float* fdtbl,
                                 std::int32_t (*natural)[64], std::uint64_t* nonzero);

// The same in two steps, for blocks quantised by several tables: the DCT of
// two blocks into a pair, then its quantisation by one table, as often as
// wanted. The pair's layout is the kernel set's own: a pair is quantised by
// the set that transformed it.
struct JpegDctPair {
    alignas(16) float lanes[128];
};
using JpegDctPairOnly = void(const float* block0, const float* block1, int du_stride, JpegDctPair* pair);
using JpegQuantizePair = void(const JpegDctPair* pair, const float* fdtbl, std::int32_t (*natural)[64],
                              std::uint64_t* nonzero);

// The steps of one instruction set.
struct JpegWriterKernels {
    JpegBlockToYcc* block_to_ycc;
    JpegSubsampleChroma* subsample_chroma;
    JpegDctQuantizePair* dct_quantize_pair;
    JpegDctPairOnly* dct_pair;
    JpegQuantizePair* quantize_pair;
};

// The AVX2 set when the processor has AVX2 (cpu_has_avx2), else the SSE2
// one; asked once per encode.
JpegWriterKernels jpeg_writer_kernels();
// Each set by name, for the tests that hold them to each other; the AVX2
// set only where cpu_has_avx2().
JpegWriterKernels jpeg_writer_kernels_sse2();
JpegWriterKernels jpeg_writer_kernels_avx2();

// The SSE2 kernels (ycc_sse2.cpp, fdct_sse2.cpp).
void jpeg_block_to_ycc_sse2(const std::uint8_t* data, int width, int height, int comp, int flip, int x, int y,
                            int size, float* Y, float* U, float* V);
void jpeg_subsample_chroma_sse2(const float* block16, float* block8);
// One block: natural 16-byte aligned; returns its zigzag mask.
std::uint64_t jpeg_dct_quantize_sse2(const float* block, int du_stride, const float* fdtbl, std::int32_t* natural);
void jpeg_dct_quantize_pair_sse2(const float* block0, const float* block1, int du_stride, const float* fdtbl,
                                 std::int32_t (*natural)[64], std::uint64_t* nonzero);
void jpeg_dct_pair_sse2(const float* block0, const float* block1, int du_stride, JpegDctPair* pair);
void jpeg_quantize_pair_sse2(const JpegDctPair* pair, const float* fdtbl, std::int32_t (*natural)[64],
                             std::uint64_t* nonzero);

// The AVX2 kernels (ycc_avx2.cpp, fdct_avx2.cpp), for processors with AVX2 only.
void jpeg_block_to_ycc_avx2(const std::uint8_t* data, int width, int height, int comp, int flip, int x, int y,
                            int size, float* Y, float* U, float* V);
void jpeg_subsample_chroma_avx2(const float* block16, float* block8);
void jpeg_dct_quantize_pair_avx2(const float* block0, const float* block1, int du_stride, const float* fdtbl,
                                 std::int32_t (*natural)[64], std::uint64_t* nonzero);
void jpeg_dct_pair_avx2(const float* block0, const float* block1, int du_stride, JpegDctPair* pair);
void jpeg_quantize_pair_avx2(const JpegDctPair* pair, const float* fdtbl, std::int32_t (*natural)[64],
                             std::uint64_t* nonzero);

// Huffman-codes one quantised block (natural order, nonzero as the DCT
// kernels give it) after the previous block's DC value dc, continuing the
// library's bit state (bit_buf, bit_count), and hands the bytes, 0xFF-stuffed,
// to func in one piece. Returns the block's DC value (huffman_encode.cpp).
int jpeg_encode_block(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count, const std::int32_t* natural,
                      std::uint64_t nonzero, int dc, const unsigned short dc_table[256][2],
                      const unsigned short ac_table[256][2]);
// Two blocks in turn, as two calls of jpeg_encode_block would, block 0 after
// *dc0 and block 1 after *dc1 (which may be the same variable), each updated
// to its block's DC value; the bytes of both go to func in one piece.
void jpeg_encode_block_pair(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count,
                            const std::int32_t (*natural)[64], const std::uint64_t* nonzero, int* dc0, int* dc1,
                            const unsigned short dc_table[256][2], const unsigned short ac_table[256][2]);

// The end of a scan after its last block, as the library writes it: the
// pending bits filled up with 1 bits to a whole byte, then the end of image
// marker.
void jpeg_finish_scan(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count);

// The patch's hooks. stbiw__jpg_processDU: the transform and the coding of
// a block without a pair, on the SSE2 kernel, which two blocks in one AVX2
// register do not help.
int jpeg_process_block(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count, const float* block,
                       int du_stride, const float* fdtbl, int dc, const unsigned short dc_table[256][2],
                       const unsigned short ac_table[256][2]);
// Two blocks of one table transformed together, then coded in turn, block0
// after *dc0 and block1 after *dc1 (which may be the same variable), each
// updated to its block's DC value.
void jpeg_process_block_pair(const JpegWriterKernels& kernels, JpegWriteFunc* func, void* context, int* bit_buf,
                             int* bit_count, const float* block0, const float* block1, int du_stride,
                             const float* fdtbl, int* dc0, int* dc1, const unsigned short dc_table[256][2],
                             const unsigned short ac_table[256][2]);
