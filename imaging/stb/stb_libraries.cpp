// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The one translation unit that holds the decoder's and the encoder's code.
#include "jpeg_writer_kernels.h"
#include "ladder_pass.h"
#include "output_store.h"

#define STB_IMAGE_IMPLEMENTATION
#include "stb_decoder_config.h"
#include <stb/stb_image.h>

bool jpeg_plane_ring = false;
bool jpeg_planes_needed_whole = false;

namespace {

// An encode into the output store stops at the first row of blocks at which
// it can no longer fit, a pass of the ladder once no rung can; every other
// encode runs to its end.
bool writer_stop(void* context, std::size_t least_bytes_to_come)
{
    if (context == &ladder_pass) return ladder_stop(least_bytes_to_come);
    return store_refuses(context, least_bytes_to_come);
}

void writer_tables(void* context, const float* fdtbl_y, const float* fdtbl_uv)
{
    if (context == &ladder_pass) ladder_tables(fdtbl_y, fdtbl_uv);
}

void writer_process_block_pair(const JpegWriterKernels& kernels, JpegWriteFunc* func, void* context, int* bit_buf,
                               int* bit_count, const float* block0, const float* block1, int du_stride,
                               const float* fdtbl, int* dc0, int* dc1, const unsigned short dc_table[256][2],
                               const unsigned short ac_table[256][2])
{
    if (context == &ladder_pass) {
        ladder_process_pair(kernels, block0, block1, du_stride, fdtbl, dc_table, ac_table);
        return;
    }
    jpeg_process_block_pair(kernels, func, context, bit_buf, bit_count, block0, block1, du_stride, fdtbl, dc0, dc1,
                            dc_table, ac_table);
}

} // namespace

#define STBIW_JPG_STOP(context, least_bytes_to_come) writer_stop(context, least_bytes_to_come)
#define STBIW_JPG_TABLES(context, fdtbl_Y, fdtbl_UV) writer_tables(context, fdtbl_Y, fdtbl_UV)
// The encoder's arithmetic on vector registers, to the same bytes, with the
// kernels chosen for the processor once per encode. The hooks pass blocks in
// a layout of their own (kernels/jpeg_writer_kernels.h), so they go together.
#define STBIW_JPG_KERNELS JpegWriterKernels
#define STBIW_JPG_KERNELS_INIT jpeg_writer_kernels()
#define STBIW_JPG_BLOCK_TO_YCC(kernels, ...) (kernels).block_to_ycc(__VA_ARGS__)
#define STBIW_JPG_SUBSAMPLE(kernels, block16, block8) (kernels).subsample_chroma(block16, block8)
#define STBIW_JPG_PROCESS_DU_PAIR writer_process_block_pair
#define STBIW_JPG_PROCESS_DU jpeg_process_block
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
