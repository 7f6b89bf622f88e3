// SPDX-FileCopyrightText: 2026 The Pixelzaun authors
// SPDX-License-Identifier: MIT
#include "png_inflate.h"

#include <libdeflate.h>

#include <cstddef>

#include <stb/stb_image.h>

#include "decoder_heap.h"

// When libdeflate (1.23 with our patch) may stand in for stb_image's inflater
// (2.30):
//
// - Any failure of libdeflate (damaged data, more or less output than the
//   rows take, an incomplete or over-subscribed code, a stream that stops
//   mid-block or reads past the input's end, a stored block whose LEN and
//   NLEN disagree or that runs past the input, a distance before the
//   output's start) hands the stream to stb_image's inflater, which accepts
//   or refuses it as it always did. More output than the rows take is the
//   one case stb_image may still accept; less it accepts here and refuses
//   later ("not enough pixels").
// - Where both decode, they decode alike: complete canonical codes, the same
//   length and distance tables (284 with 31 extra bits is 258 in both), the
//   same stored blocks, bytes after the final block ignored by both, the
//   Adler-32 checked by neither, HLIT up to 288 and HDIST up to 32 taken by
//   both.
// - stb_image 2.30 refuses litlen symbols 286 and 287, distance symbols 30
//   and 31 and a code-length repeat past HLIT + HDIST itself, and so does
//   libdeflate 1.23 the repeat. Our patch to libdeflate
//   (imaging/libdeflate/patches) makes it refuse the rest where stb_image
//   refuses it: symbols 286, 287, 30 and 31, and the codewords the two
//   incomplete codes libdeflate takes leave unused (codeword '1' of a code
//   of one codeword of length 1, every codeword of an empty code), each where
//   it is read, as stb_image refuses an unused codeword where it reads it.
//   Every other incomplete code libdeflate refuses at once, where stb_image
//   refuses only when an unused codeword is read: such a stream goes to
//   stb_image.
// - The end of the input. stb_image 2.30 reads zero bytes past it: when a
//   Huffman symbol is to be read with fewer than 16 bits buffered and no
//   input byte left, it adds 16 zero bits, once; the second time it refuses
//   the stream, and an end of block read once those 16 bits are there, with
//   fewer than 16 bits buffered, is refused as well ("unexpected end"). Its
//   other reads (extra bits, block headers) add zero bytes past the end
//   silently. A stream libdeflate decodes ends within the input (libdeflate
//   refuses one that consumed a byte past it). Every bit stb_image then reads
//   for that stream is a bit of the input: the zeros it may have added sit
//   above every bit of the input in its bit buffer, and the stream ends
//   before them. Once it has added the 16 zero bits, all 16 are therefore
//   still buffered whenever it reads a symbol or meets the end of block, so
//   neither refusal happens. (2.27 refused a symbol read with fewer than 16
//   bits buffered at the end, so a stream ending in the input's last two
//   bytes had to go to it; with 2.30 no such tail is needed.)
// - The zlib header is checked as stb_image checks it; a header it refuses
//   goes to stb_image to be refused with the library's message.
// - An interlaced image's rows take more than initial_size (each pass adds
//   filter bytes), so it keeps stb_image's inflater, which grows its buffer.
namespace {

bool zlib_header_ok(const unsigned char* stream, int len)
{
    if (len < 3) return false; // stb_image wants a byte after the header
    const int cmf = stream[0];
    const int flg = stream[1];
    if ((cmf * 256 + flg) % 31 != 0) return false;
    if ((flg & 32) != 0) return false; // preset dictionary
    return (cmf & 15) == 8;            // DEFLATE
}

void* heap_malloc(std::size_t size)
{
    return decoder_malloc(size);
}

void heap_free(void* block)
{
    decoder_free(block);
}

} // namespace

unsigned char* png_inflate_exact(const unsigned char* stream, int len, int size, int parse_header)
{
    if (len <= 0 || size <= 0) return nullptr;
    if (parse_header && !zlib_header_ok(stream, len)) return nullptr;
    const std::size_t skip = parse_header ? 2 : 0;
    const std::size_t in_len = static_cast<std::size_t>(len) - skip;

    // The decompressor's own tables come from the decoder heap too.
    libdeflate_options options{};
    options.sizeof_options = sizeof(options);
    options.malloc_func = heap_malloc;
    options.free_func = heap_free;
    libdeflate_decompressor* decompressor = libdeflate_alloc_decompressor_ex(&options);
    if (decompressor == nullptr) return nullptr;
    auto* out = static_cast<unsigned char*>(decoder_malloc(static_cast<std::size_t>(size)));
    // No count of bytes out: libdeflate then succeeds only on exactly `size`.
    const bool ok = out != nullptr
        && libdeflate_deflate_decompress(decompressor, stream + skip, in_len, out, static_cast<std::size_t>(size),
                                         nullptr) == LIBDEFLATE_SUCCESS;
    libdeflate_free_decompressor(decompressor);
    if (ok) return out;
    decoder_free(out);
    return nullptr;
}

char* png_inflate(const char* buffer, int len, int initial_size, int* outlen, int parse_header, int interlaced)
{
    if (!interlaced) {
        unsigned char* out =
            png_inflate_exact(reinterpret_cast<const unsigned char*>(buffer), len, initial_size, parse_header);
        if (out != nullptr) {
            *outlen = initial_size;
            return reinterpret_cast<char*>(out);
        }
    }
    return stbi_zlib_decode_malloc_guesssize_headerflag(buffer, len, initial_size, outlen, parse_header);
}
