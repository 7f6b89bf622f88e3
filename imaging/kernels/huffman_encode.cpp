// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
// The encoder's Huffman coding of a quantised block, scalar, for the SSE2 and
// the AVX2 kernels alike: it visits only the non-zero coefficients the DCT's
// mask names, and writes 64 bits at a time.
#include "jpeg_writer_kernels.h"
#include "jpeg_zigzag.h"

#include <cstring>

namespace {

#define KERNEL_HELPER __attribute__((always_inline)) inline

// Appends JPEG entropy-coded bits, most significant first, and writes each
// finished byte with a 0 after every 0xFF. The bits gather in a 64-bit word
// until a code does not fit; then the word goes out as 8 bytes in one store,
// checked for 0xFF once, and the byte-wise stuffing runs only for a word
// that has one.
struct BitWriter {
    std::uint64_t bits; // the pending bits in the low 64 - `room`; above them, bits already written
    int room;           // 1 to 64
    std::uint8_t* out;  // with at least 8 bytes of room
};

KERNEL_HELPER void put_byte(BitWriter* w, std::uint32_t byte)
{
    *w->out++ = static_cast<std::uint8_t>(byte);
    if (byte == 0xFF) *w->out++ = 0;
}

// 8 whole bytes, the first in the top bits of word.
KERNEL_HELPER void put_word(BitWriter* w, std::uint64_t word)
{
    const std::uint64_t inverted = ~word;
    if (__builtin_expect(((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0, 1)) {
        const std::uint64_t big_endian = __builtin_bswap64(word);
        std::memcpy(w->out, &big_endian, 8);
        w->out += 8;
        return;
    }
    for (int k = 0; k < 8; ++k) put_byte(w, static_cast<std::uint32_t>(word >> (56 - 8 * k)) & 0xFF);
}

// 1 <= length <= 32, and value has no bits above length.
KERNEL_HELPER void put_bits(BitWriter* w, std::uint32_t value, int length)
{
    if (__builtin_expect(length < w->room, 1)) {
        w->bits = (w->bits << length) | value;
        w->room -= length;
        return;
    }
    // The word is full with the value's first `room` bits (room <= 32 here);
    // its other bits stay pending.
    const int rest = length - w->room;
    put_word(w, (w->bits << w->room) | (value >> rest));
    w->bits = value;
    w->room = 64 - rest;
}

// A Huffman code (code, length) followed by the value's magnitude category
// bits, as stbiw__jpg_calcBits gives them: the low `size` bits of value, less
// one when it is negative. That difference has the sign's bits above `size`
// (|value| < 2^size), so flipping the code's bits where the value is negative
// makes them cancel: no mask needed. value 0 (a DC difference) has size 0
// and no bits after its code.
KERNEL_HELPER void put_coded(BitWriter* w, const unsigned short (*table)[2], int table_base, int value)
{
    const std::uint32_t sign = static_cast<std::uint32_t>(value >> 31); // all ones if negative
    const std::uint32_t magnitude = (static_cast<std::uint32_t>(value) ^ sign) - sign;
    // The index of the highest bit of 2 * magnitude + 1, in one instruction.
    const int size = 31 ^ __builtin_clz(2 * magnitude + 1);
    const unsigned short* code = table[table_base + size];
    const std::uint32_t bits = ((code[0] ^ sign) << size) ^ (static_cast<std::uint32_t>(value) + sign);
    put_bits(w, bits, code[1] + size);
}

KERNEL_HELPER void put_code(BitWriter* w, const unsigned short* code)
{
    put_bits(w, code[0], code[1]);
}

// One block after the previous block's DC value dc; returns its DC value.
KERNEL_HELPER int code_block(BitWriter* w, const std::int32_t* natural, std::uint64_t nonzero, int dc,
                             const unsigned short (*dc_table)[2], const unsigned short (*ac_table)[2])
{
    put_coded(w, dc_table, 0, natural[0] - dc);
    nonzero &= ~std::uint64_t{1};
    int last = 0;
    while (nonzero != 0) {
        const int i = __builtin_ctzll(nonzero);
        nonzero &= nonzero - 1;
        int zeros = i - last - 1;
        last = i;
        // Runs of 16 zeros are rare: kept as a small loop, not unrolled into
        // copies of the put that crowd the registers of the common path.
#pragma GCC unroll 1
        for (; __builtin_expect(zeros >= 16, 0); zeros -= 16) put_code(w, ac_table[0xF0]);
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
    const int count = *bit_count;
    return BitWriter{(static_cast<std::uint32_t>(*bit_buf) >> (24 - count)) & ((1u << count) - 1), 64 - count, out};
}

// The whole bytes to func in one piece, the rest back to the library's state.
KERNEL_HELPER void suspend(BitWriter* w, std::uint8_t* bytes, JpegWriteFunc* func, void* context, int* bit_buf,
                           int* bit_count)
{
    const int count = 64 - w->room;
    if (count > 0) {
        // The pending bits from the top; below them only zeros, so no byte
        // that is not whole can be 0xFF.
        const std::uint64_t word = w->bits << w->room;
        const int whole = count >> 3;
        const std::uint64_t inverted = ~word;
        if (((inverted - 0x0101010101010101u) & ~inverted & 0x8080808080808080u) == 0) {
            const std::uint64_t big_endian = __builtin_bswap64(word);
            std::memcpy(w->out, &big_endian, 8);
            w->out += whole;
        } else {
            for (int k = 0; k < whole; ++k) put_byte(w, static_cast<std::uint32_t>(word >> (56 - 8 * k)) & 0xFF);
        }
    }
    const int left = count & 7;
    *bit_count = left;
    *bit_buf = static_cast<int>((static_cast<std::uint32_t>(w->bits) & ((1u << left) - 1)) << (24 - left));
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

void jpeg_finish_scan(JpegWriteFunc* func, void* context, int* bit_buf, int* bit_count)
{
    std::uint8_t bytes[16];
    BitWriter w = resume(bit_buf, bit_count, bytes);
    // The library's fill: seven 1 bits, of which the whole bytes are written
    // (stuffed) and the rest dropped; then the end of image marker.
    put_bits(&w, 0x7F, 7);
    suspend(&w, bytes, func, context, bit_buf, bit_count);
    std::uint8_t end_of_image[2] = {0xFF, 0xD9};
    func(context, end_of_image, 2);
}
