// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "ladder_pass.h"

#include <cstring>

LadderPass ladder_pass;
OutputStore ladder_spare_stores[LADDER_RUNGS - 1];

namespace {

// Coding the rungs below one that is going to fit is wasted work, so once a
// rung's bytes so far, spread over the whole image, come to no more than the
// limit, the rungs after it are put off: a later pass codes them if that rung
// is refused after all, at about the cost of trying them one after the other.
// This changes only which work is done, never a byte or which rung is
// accepted. The estimate is made from a sixteenth of the image on.
constexpr double ESTIMATE_FROM = 1.0 / 16;

bool coded(const LadderRung& rung)
{
    return rung.coded && rung.store->count <= MAX_JPEG_BYTES;
}

// Puts off every rung coded after the first one likely to fit. done and all
// are the least the encode's bytes had to come to at its start less that at
// this row, and at its start: the share of the image behind.
void put_off_below_a_likely_fit(std::size_t done, std::size_t all)
{
    const double share = static_cast<double>(done) / static_cast<double>(all);
    if (share < ESTIMATE_FROM) return;
    const double likely_to_fit = static_cast<double>(MAX_JPEG_BYTES) * share;
    int k = 0;
    while (k < LADDER_RUNGS &&
           !(coded(ladder_pass.rungs[k]) && static_cast<double>(ladder_pass.rungs[k].store->count) <= likely_to_fit)) {
        ++k;
    }
    for (++k; k < LADDER_RUNGS; ++k) {
        LadderRung& rung = ladder_pass.rungs[k];
        if (!coded(rung)) continue;
        rung.coded = false;
        rung.put_off = true;
    }
}

} // namespace

void ladder_pass_begin(unsigned rungs)
{
    ladder_pass.probing = -1;
    ladder_pass.luma_table = nullptr;
    ladder_pass.least_at_start = 0;
    int spare = 0;
    bool first = true;
    for (int k = 0; k < LADDER_RUNGS; ++k) {
        LadderRung& rung = ladder_pass.rungs[k];
        rung.coded = (rungs >> k & 1u) != 0;
        rung.put_off = false;
        if (!rung.coded) continue;
        rung.store = first ? &output_store : &ladder_spare_stores[spare++];
        first = false;
        rung.store->count = 0;
        rung.bit_buf = 0;
        rung.bit_count = 0;
        rung.dc_y = 0;
        rung.dc_u = 0;
        rung.dc_v = 0;
    }
}

int ladder_pass_end(bool drive_finished, unsigned* put_off)
{
    int accepted = -1;
    *put_off = 0;
    for (int k = 0; k < LADDER_RUNGS; ++k) {
        LadderRung& rung = ladder_pass.rungs[k];
        if (rung.put_off) *put_off |= 1u << k;
        // A drive that failed (the encoder refused its arguments) leaves
        // every rung refused, as it would each attempt of its own.
        if (accepted >= 0 || !drive_finished || !coded(rung)) continue;
        jpeg_finish_scan(store_write, rung.store, &rung.bit_buf, &rung.bit_count);
        if (rung.store->count >= 1 && rung.store->count <= MAX_JPEG_BYTES) accepted = k;
    }
    if (accepted < 0) return -1;
    // Rungs put off after the accepted one are never needed.
    *put_off = 0;
    const OutputStore* store = ladder_pass.rungs[accepted].store;
    if (store != &output_store) {
        std::memcpy(output_store.bytes, store->bytes, store->count);
        output_store.count = store->count;
    }
    return accepted;
}

void ladder_write(void* context, void* data, int size)
{
    // A probe's bytes are its rung's header; the drive's own are not kept.
    const int probing = static_cast<LadderPass*>(context)->probing;
    if (probing >= 0) store_write(ladder_pass.rungs[probing].store, data, size);
}

void ladder_tables(const float* fdtbl_y, const float* fdtbl_uv)
{
    if (ladder_pass.probing < 0) {
        ladder_pass.luma_table = fdtbl_y;
        return;
    }
    LadderRung& rung = ladder_pass.rungs[ladder_pass.probing];
    std::memcpy(rung.fdtbl_y, fdtbl_y, sizeof rung.fdtbl_y);
    std::memcpy(rung.fdtbl_uv, fdtbl_uv, sizeof rung.fdtbl_uv);
}

bool ladder_stop(std::size_t least_bytes_to_come)
{
    // A probe has written its header when the first row is to start.
    if (ladder_pass.probing >= 0) return true;
    if (ladder_pass.least_at_start == 0) ladder_pass.least_at_start = least_bytes_to_come;
    bool any = false;
    for (LadderRung& rung : ladder_pass.rungs) {
        // The rung's store decides as it would for an encode of its own.
        if (coded(rung) && !store_cannot_fit(rung.store, least_bytes_to_come)) any = true;
    }
    if (!any) return true;
    put_off_below_a_likely_fit(ladder_pass.least_at_start - least_bytes_to_come, ladder_pass.least_at_start);
    return false;
}

void ladder_process_pair(const JpegWriterKernels& kernels, const float* block0, const float* block1, int du_stride,
                         const float* fdtbl, const unsigned short dc_table[256][2],
                         const unsigned short ac_table[256][2])
{
    JpegDctPair pair;
    kernels.dct_pair(block0, block1, du_stride, &pair);
    // The drive hands over the luma blocks two by two with its luma table,
    // then an MCU's U and V blocks as one pair with its chroma table.
    const bool luma = fdtbl == ladder_pass.luma_table;
    for (LadderRung& rung : ladder_pass.rungs) {
        if (!coded(rung)) continue;
        alignas(16) std::int32_t natural[2][64];
        std::uint64_t nonzero[2];
        kernels.quantize_pair(&pair, luma ? rung.fdtbl_y : rung.fdtbl_uv, natural, nonzero);
        jpeg_encode_block_pair(store_write, rung.store, &rung.bit_buf, &rung.bit_count, natural, nonzero,
                               luma ? &rung.dc_y : &rung.dc_u, luma ? &rung.dc_y : &rung.dc_v, dc_table, ac_table);
    }
}
