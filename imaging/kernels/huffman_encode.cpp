// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's Huffman coding of a quantised block, scalar, for the SSE2 and
// the AVX2 kernels alike: it visits only the non-zero coefficients the DCT's
// mask names, and writes 32 bits at a time.
#include "jpeg_writer_kernels.h"
#include "jpeg_zigzag.h"

#include <cstring>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

// Appends JPEG entropy-coded bits, most significant first, and writes each
// finished byte with a 0 after every 0xFF. Whole bytes go out after every
// code, eight bytes stored and as many kept as are whole: no branch on how
// many bits are pending, which the processor could not foresee.
struct BitWriter {
    std::uint64_t bits; // the pending bits in the low `count`, fewer than 8 between codes
    int count;
    std::uint8_t* out;  // with at least 8 bytes of room
};

KERNEL_HELPER void put_byte(BitWriter* w, std::uint32_t byte)
{
    *w->out++ = static_cast<std::uint8_t>(byte);
    if (byte == 0xFF) *w->out++ = 0;
}

// 1 <= length <= 32, and value has no bits above length.
KERNEL_HELPER void put_bits(BitWriter* w, std::uint32_t value, int length)
{
    w->bits = (w->bits << length) | value;
    w->count += length;
    // The pending bits from the top; below them only zeros, so no byte that
    // is not whole can be 0xFF.
    const std::uint64_t word = w->bits << (64 - w->count);
    const int whole = w->count >> 3;
    w->count &= 7;
    const std::uint64_t inverted = ~word;
    if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
        const std::uint64_t big_endian = __builtin_bswap64(word);
        std::memcpy(w->out, &big_endian, 8);
        w->out += whole;
        return;
    }
    for (int k = 0; k < whole; ++k) put_byte(w, static_cast<std::uint32_t>(word >> (56 - 8 * k)) & 0xFF);
}

// A Huffman code (code, length) followed by the value's magnitude category
// bits, as stbiw__jpg_calcBits gives them.
KERNEL_HELPER void put_coded(BitWriter* w, const unsigned short (*table)[2], int table_base, int value)
{
    const std::uint32_t magnitude = static_cast<std::uint32_t>(value < 0 ? -value : value);
    const int size = 32 - __builtin_clz(magnitude);
    const std::uint32_t extra = static_cast<std::uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1);
    const unsigned short* code = table[table_base + size];
    put_bits(w, (static_cast<std::uint32_t>(code[0]) << size) | extra, code[1] + size);
}

KERNEL_HELPER void put_code(BitWriter* w, const unsigned short* code)
{
    put_bits(w, code[0], code[1]);
}

// One block after the previous block's DC value dc; returns its DC value.
KERNEL_HELPER int code_block(BitWriter* w, const std::int32_t* natural, std::uint64_t nonzero, int dc,
                             const unsigned short (*dc_table)[2], const unsigned short (*ac_table)[2])
{
    const int diff = natural[0] - dc;
    if (diff == 0) {
        put_code(w, dc_table[0]);
    } else {
        put_coded(w, dc_table, 0, diff);
    }
    nonzero &= ~std::uint64_t{1};
    int last = 0;
    while (nonzero != 0) {
        const int i = __builtin_ctzll(nonzero);
        nonzero &= nonzero - 1;
        int zeros = i - last - 1;
        last = i;
        for (; zeros >= 16; zeros -= 16) put_code(w, ac_table[0xF0]);
        put_coded(w, ac_table, zeros << 4, natural[jpeg_zigzag.natural_of[i]]);
    }
    if (last != 63) put_code(w, ac_table[0x00]);
    return natural[0];
}

// At most 68 codes of up to 32 bits a block and 7 pending bits, every byte
// possibly stuffed, and 8 bytes of room for the last store: far less than
// this a block.
constexpr int MOST_BYTES_A_BLOCK = 1024;

// The library keeps fewer than 8 pending bits, its first at bit 23.
KERNEL_HELPER BitWriter resume(const int* bit_buf, const int* bit_count, std::uint8_t* out)
{
    BitWriter w{0, *bit_count, out};
    w.bits = (static_cast<std::uint32_t>(*bit_buf) >> (24 - w.count)) & ((1u << w.count) - 1);
    return w;
}

// The whole bytes to func in one piece, the rest back to the library's state.
KERNEL_HELPER void suspend(BitWriter* w, std::uint8_t* bytes, JpegWriteFunc* func, void* context, int* bit_buf,
                           int* bit_count)
{
    *bit_count = w->count;
    *bit_buf = static_cast<int>((static_cast<std::uint32_t>(w->bits) & ((1u << w->count) - 1)) << (24 - w->count));
    const int length = static_cast<int>(w->out - bytes);
    if (length > 0) func(context, bytes, length);
}

} // namespace

int jpeg_encode_block(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count, const std::int32_t* natural,
                      std::uint64_t nonzero, int dc, const unsigned short dc_table[256][2],
                      const unsigned short ac_table[256][2])
{
    std::uint8_t bytes[MOST_BYTES_A_BLOCK];
    BitWriter w = resume(bit_buf, bit_count, bytes);
    const int block_dc = code_block(&w, natural, nonzero, dc, dc_table, ac_table);
    suspend(&w, bytes, func, context, bit_buf, bit_count);
    return block_dc;
}

void jpeg_encode_block_pair(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count,
                            const std::int32_t (*natural)[64], const std::uint64_t* nonzero, int* dc0, int* dc1,
                            const unsigned short dc_table[256][2], const unsigned short ac_table[256][2])
{
    std::uint8_t bytes[2 * MOST_BYTES_A_BLOCK];
    BitWriter w = resume(bit_buf, bit_count, bytes);
    *dc0 = code_block(&w, natural[0], nonzero[0], *dc0, dc_table, ac_table);
    *dc1 = code_block(&w, natural[1], nonzero[1], *dc1, dc_table, ac_table);
    suspend(&w, bytes, func, context, bit_buf, bit_count);
}
