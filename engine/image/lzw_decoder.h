// lzw_decoder.h -- the variable-length LZW code stream of GIF image data
#pragma once

#include "engine/image/byte_reader.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

// The largest LZW minimum code size decoded: at 12 the clear code would be 4096, outside the
// 4096-entry table. (GIF pictures use 2..8; encoders that use up to 11 exist.)
constexpr unsigned kLzwMaxMinCodeSize = 11;
// ReadCode's result once the data sub-blocks have ended.
constexpr int kLzwNoCode = -1;

// The bit reader over the data sub-blocks of one decode.
struct LzwState {
    unsigned codeSize = 0; // bits per code, at most 12
    uint32_t codeMask = 0;
    uint32_t accumulator = 0; // bits not yet used, filled least significant bit first
    unsigned bitCount = 0; // bits in the accumulator
    int blockLeft = 0; // bytes left in the current sub-block; -1 after the empty sub-block
};

// The next code of codeSize bits, reading sub-blocks (a size byte, then that many bytes) as needed;
// kLzwNoCode once the empty sub-block (or the end of the file) has been reached, then ever after.
int ReadCode(ByteReader &reader, LzwState &lzw);

// Reads the minimum code size and the code stream after it and writes `count` palette indexes to
// `pixels`. Decoding ends early at the end code or when the data ends; pixels it never reached are
// 0. False, with the pixels cleared, when the minimum code size is 0 or above 11.
bool DecodeLzw(ByteReader &reader, uint8_t *pixels, size_t count);

} // namespace tarn
