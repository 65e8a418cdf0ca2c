// lzw_decoder.cpp -- GIF's variable-length LZW: codes from sub-blocks, strings copied from the
// output
#include "engine/image/lzw_decoder.h"

#include <algorithm>
#include <cstring>

namespace tarn {
namespace {

constexpr unsigned kMaxCodeSize = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeSize;

// Copies `count` bytes from `from` to `to`, where from + count <= to: the source lies wholly in
// output written before. Moves 16 bytes at a time while they fit before `limit`; the bytes this
// writes past to + count are overwritten by the strings that follow or cleared when decoding ends.
inline void CopyString(uint8_t *to, const uint8_t *from, size_t count, const uint8_t *limit)
{
    const size_t rounded = (count + 15) & ~size_t { 15 };
    if (static_cast<size_t>(limit - to) >= rounded) {
        // Each 16-byte move may read bytes written by the one before (when the source ends within
        // 16 bytes of `to`), but those lie past from + count and only feed the overshoot.
        for (size_t done = 0; done < count; done += 16)
            std::memmove(to + done, from + done, 16);
    } else {
        std::memmove(to, from, count);
    }
}

} // namespace

int ReadCode(ByteReader &reader, LzwState &lzw)
{
    while (lzw.bitCount < lzw.codeSize) {
        if (lzw.blockLeft <= 0) {
            if (lzw.blockLeft < 0)
                return kLzwNoCode;
            // The end of the file reads as 0, the empty sub-block that ends the data.
            lzw.blockLeft = reader.ReadByte();
            if (lzw.blockLeft == 0) {
                lzw.blockLeft = -1;
                return kLzwNoCode;
            }
        }
        lzw.accumulator |= uint32_t { reader.ReadByte() } << lzw.bitCount;
        lzw.bitCount += 8;
        --lzw.blockLeft;
    }
    const int code = static_cast<int>(lzw.accumulator & lzw.codeMask);
    lzw.accumulator >>= lzw.codeSize;
    lzw.bitCount -= lzw.codeSize;
    return code;
}

// The table holds no strings of its own. Every string that a code stands for has been written to
// the output in one piece before the code can be read: a new code is the previous string followed
// by the first pixel of the string after it, and those two lie side by side in the output. So an
// entry is the offset of such a copy and its length, and decoding a code is one copy from earlier
// output. Roots are entries of length 1 whose offset field holds the pixel value itself.
//
// Because every entry is made from strings that were really written, a first code that is not a
// root, or a code far above the next free one, decodes to a defined string of earlier pixels;
// nothing is read from entries that were never filled.
bool DecodeLzw(ByteReader &reader, uint8_t *pixels, size_t count)
{
    const unsigned minCodeSize = reader.ReadByte();
    if (minCodeSize == 0 || minCodeSize > kLzwMaxMinCodeSize) {
        std::memset(pixels, 0, count);
        return false;
    }
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t endCode = clearCode + 1;

    uint32_t where[kTableSize]; // offset of the string in the output, or a root's pixel value
    uint16_t length[kTableSize]; // string length; 1 for roots
    for (uint32_t root = 0; root < clearCode; ++root) {
        where[root] = root & 0xFF;
        length[root] = 1;
    }

    LzwState lzw;
    uint32_t nextCode = 0; // the code the next string gets; kTableSize once the table is full
    uint32_t growthPoint = 0; // the code whose assignment widens the codes
    bool havePrevious = false; // false right after a clear code: the next code is not added
    size_t previousAt = 0;
    size_t previousLength = 0;
    // A stream that does not open with a clear code starts as if it did.
    auto clearTable = [&] {
        lzw.codeSize = minCodeSize + 1;
        lzw.codeMask = (1u << lzw.codeSize) - 1;
        nextCode = endCode + 1;
        growthPoint = 2 * clearCode - 1;
        havePrevious = false;
    };
    clearTable();
    auto widen = [&] {
        ++lzw.codeSize;
        lzw.codeMask = (1u << lzw.codeSize) - 1;
        growthPoint = 2 * growthPoint + 1;
    };

    const uint8_t *const limit = pixels + count;
    size_t written = 0;
    while (written < count) {
        const int read = ReadCode(reader, lzw);
        if (read == kLzwNoCode)
            break;
        const uint32_t code = static_cast<uint32_t>(read);
        if (code == endCode)
            break;
        if (code == clearCode) {
            clearTable();
            continue;
        }
        const size_t room = count - written;
        uint8_t *const out = pixels + written;
        size_t stringLength;
        if (!havePrevious) {
            // The first code after a clear is written as a pixel; it adds no string.
            *out = static_cast<uint8_t>(code);
            stringLength = 1;
            havePrevious = true;
            // With a minimum code size of 1 the first free code (4) is already past the growth
            // point (3), which no assignment would ever equal: the codes widen here, after the
            // first code, as encoders and other GIF readers have it.
            if (nextCode > growthPoint && lzw.codeSize < kMaxCodeSize)
                widen();
        } else {
            if (code < nextCode) {
                stringLength = length[code];
                if (stringLength == 1)
                    *out = static_cast<uint8_t>(where[code]);
                else
                    CopyString(out, pixels + where[code], std::min(stringLength, room), limit);
            } else {
                // A code not in the table yet (the encoder's newest, or a bad one): the previous
                // string followed by its own first pixel.
                stringLength = previousLength + 1;
                CopyString(out, pixels + previousAt, std::min(previousLength, room), limit);
                if (previousLength < room)
                    out[previousLength] = pixels[previousAt];
            }
            // The new entry: the previous string and the first pixel of this one, side by side.
            // The table freezes at 4095 until the next clear code.
            if (nextCode < kTableSize) {
                where[nextCode] = static_cast<uint32_t>(previousAt);
                length[nextCode] = static_cast<uint16_t>(previousLength + 1);
                if (nextCode >= growthPoint && lzw.codeSize < kMaxCodeSize)
                    widen();
                ++nextCode;
            }
        }
        previousAt = written;
        previousLength = stringLength;
        written += std::min(stringLength, room);
    }
    // Pixels the stream never reached, and whatever the last 16-byte copies left past the end of
    // the output, become 0.
    std::memset(pixels + written, 0, count - written);
    return true;
}

} // namespace tarn
