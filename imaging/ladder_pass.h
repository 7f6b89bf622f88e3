// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#pragma once
// The attempts at one size, coded side by side. Every attempt converts and
// transforms the same blocks; only the quantisation and what follows depend
// on the quality. A pass runs the encoder once over the image and, for every
// pair of blocks it transforms, quantises and codes the pair at each quality
// still in the running, into a store of that rung's own. Each rung's bytes
// are those of an encode of its own at its quality, and a rung is refused at
// the row of blocks at which such an encode would have been stopped, so the
// first rung that fits is the attempt the ladder would have accepted.
//
// The encoder's part (stb_libraries.cpp): an encode whose context is
// &ladder_pass is either a probe, which writes one rung's header into its
// store, hands over its tables and stops before the first block, or the
// drive, whose own bytes are dropped and whose blocks feed every rung.
#include <cstddef>
#include <cstdint>

#include "fitting.h"
#include "jpeg_writer_kernels.h"
#include "output_store.h"

constexpr int LADDER_RUNGS = sizeof(QUALITY_LADDER) / sizeof(QUALITY_LADDER[0]);

// The ladder's qualities are all at most 90, where the encoder subsamples
// its chroma and so hands every block over in a pair.
constexpr bool ladder_subsamples()
{
    for (const int quality : QUALITY_LADDER) {
        if (quality > 90) return false;
    }
    return true;
}
static_assert(ladder_subsamples(), "a pass codes subsampled encodes only");

struct LadderRung {
    OutputStore* store;
    bool coded;  // in this pass, and neither refused nor put off
    bool put_off; // left for a later pass
    float fdtbl_y[64];
    float fdtbl_uv[64];
    int bit_buf;
    int bit_count;
    int dc_y;
    int dc_u;
    int dc_v;
};

struct LadderPass {
    LadderRung rungs[LADDER_RUNGS];
    int probing;             // the rung a probe is for, or -1 during the drive
    const float* luma_table; // the drive's own luma table: a pair given it is luma
    std::size_t least_at_start; // what the drive's first row of blocks is told
};

extern LadderPass ladder_pass;
// The stores of a pass's rungs after its first, whose store is output_store
// itself.
extern OutputStore ladder_spare_stores[LADDER_RUNGS - 1];

// Sets the pass up for the rungs whose bit is set in `rungs` (bit k for
// QUALITY_LADDER[k]), every store empty.
void ladder_pass_begin(unsigned rungs);
// After the probes and the drive, given whether the drive's encode went to
// its end: ends each rung still coded with the encoder's last bits and end
// marker, then leaves the first rung that fits in output_store and returns its
// index. Returns -1 when no rung of the pass fits; *put_off then has the bits
// of the rungs left for a later pass.
int ladder_pass_end(bool drive_finished, unsigned* put_off);

// The encoder's hooks for an encode whose context is &ladder_pass.
void ladder_write(void* context, void* data, int size);
void ladder_tables(const float* fdtbl_y, const float* fdtbl_uv);
bool ladder_stop(std::size_t least_bytes_to_come);
void ladder_process_pair(const JpegWriterKernels& kernels, const float* block0, const float* block1, int du_stride,
                         const float* fdtbl, const unsigned short dc_table[256][2],
                         const unsigned short ac_table[256][2]);
