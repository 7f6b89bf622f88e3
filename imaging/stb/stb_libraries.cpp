// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The one translation unit that holds the decoder's and the encoder's code.
#include "jpeg_writer_kernels.h"
#include "output_store.h"

#define STB_IMAGE_IMPLEMENTATION
#include "stb_decoder_config.h"
#include <stb/stb_image.h>

bool jpeg_plane_ring = false;
bool jpeg_planes_needed_whole = false;

// An encode into the output store stops at the first row of blocks at which
// it can no longer fit; every other encode runs to its end.
#define STBIW_JPG_STOP(context, least_bytes_to_come) store_refuses(context, least_bytes_to_come)
// The encoder's arithmetic on vector registers, to the same bytes, with the
// kernels chosen for the processor once per encode. The hooks pass blocks in
// a layout of their own (kernels/jpeg_writer_kernels.h), so they go together.
#define STBIW_JPG_KERNELS JpegWriterKernels
#define STBIW_JPG_KERNELS_INIT jpeg_writer_kernels()
#define STBIW_JPG_BLOCK_TO_YCC(kernels, ...) (kernels).block_to_ycc(__VA_ARGS__)
#define STBIW_JPG_SUBSAMPLE(kernels, block16, block8) (kernels).subsample_chroma(block16, block8)
#define STBIW_JPG_PROCESS_DU_PAIR jpeg_process_block_pair
#define STBIW_JPG_PROCESS_DU jpeg_process_block
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
