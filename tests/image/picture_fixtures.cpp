// picture_fixtures.cpp -- the test-side GIF, LZW and PCX writers
#include "tests/image/picture_fixtures.h"

#include <algorithm>
#include <unordered_map>

namespace tarn::test {

// Appends `code` at the current bit position, least significant bit first, and moves out each
// completed byte, so fewer than 8 bits wait between calls. `code` must fit in `bits`. Example:
// Put(4, 3) then Put(5, 3) leave 44 in 6 bits; Put(1, 3) then makes 108 in 9 bits, writes byte 108
// and keeps 1 bit of value 0.
void CodeWriter::Put(uint32_t code, unsigned bits)
{
    accumulator |= code << bitCount;
    bitCount += bits;
    while (bitCount >= 8) {
        bytes.push_back(static_cast<uint8_t>(accumulator));
        accumulator >>= 8;
        bitCount -= 8;
    }
}

Bytes CodeWriter::Finish(bool terminate)
{
    // The last partial byte goes out with its unused high bits zero.
    if (bitCount > 0)
        bytes.push_back(static_cast<uint8_t>(accumulator));
    Bytes blocks;
    // Each sub-block is a length byte followed by up to 255 data bytes, so 600 bytes become blocks
    // of 255, 255 and 90. When nothing was written, only the terminator (if asked for) is
    // returned.
    for (size_t at = 0; at < bytes.size(); at += 255) {
        const size_t n = std::min<size_t>(255, bytes.size() - at);
        blocks.push_back(static_cast<uint8_t>(n));
        blocks.insert(blocks.end(), bytes.begin() + at, bytes.begin() + at + n);
    }
    if (terminate)
        blocks.push_back(0);
    return blocks;
}

LzwStream EncodeLzw(const Bytes &pixels, unsigned minCodeSize, LzwOptions options)
{
    // With minCodeSize 2 the clear code is 4, the end code 5 and the first dictionary code 6.
    // Codes start 3 bits wide and widen after the code that brings the decoder's next free code to
    // 8.
    const uint32_t clearCode = 1u << minCodeSize;
    const uint32_t endCode = clearCode + 1;
    CodeWriter writer;
    LzwStream stream;

    // The encoder's dictionary runs one entry ahead of the decoder's table; the code width follows
    // the decoder's table.
    std::unordered_map<uint32_t, uint32_t> dictionary;
    // The next code the encoder will assign; it stops advancing at 4096.
    uint32_t dictionaryNext = endCode + 1;
    unsigned codeSize = 0;
    // The next code the decoder would assign after reading the codes sent so far. A decoder adds
    // no entry for the first code after a clear, and it stops at 4096.
    uint32_t decoderNext = 0;
    // The largest code the current width can hold, 2^codeSize - 1; the width grows once
    // decoderNext exceeds it.
    uint32_t growthPoint = 0;
    bool firstAfterClear = true;
    auto reset = [&] {
        dictionary.clear();
        dictionaryNext = endCode + 1;
        codeSize = minCodeSize + 1;
        decoderNext = endCode + 1;
        growthPoint = 2 * clearCode - 1;
        firstAfterClear = true;
    };
    auto emit = [&](uint32_t code) {
        writer.Put(code, codeSize);
        // This is counted before any clear is sent, so the last code before a clear is included
        // and the clear itself is not.
        if (dictionaryNext >= 4096)
            ++stream.codesAfterFull;
        if (firstAfterClear) {
            firstAfterClear = false;
        } else if (decoderNext < 4096) {
            ++decoderNext;
        }
        // The codes widen once the decoder's next free code passes the growth point; only at a
        // minimum code size of 1 can that happen right after the first code.
        if (decoderNext > growthPoint && codeSize < 12) {
            ++codeSize;
            growthPoint = 2 * growthPoint + 1;
        }
    };

    reset();
    // Sent directly rather than through emit, so it changes no counters; the state is already that
    // of a fresh clear.
    if (options.leadingClear)
        writer.Put(clearCode, codeSize);
    if (!pixels.empty()) {
        // A single pixel's code is its own value, which is why every pixel must be below
        // 2^minCodeSize.
        uint32_t prefix = pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            // Prefix codes stay below 4096 and pixels below 256, so prefix << 8 | pixel gives each
            // pair of string and next pixel its own key.
            const uint32_t key = prefix << 8 | pixels[i];
            const auto found = dictionary.find(key);
            if (found != dictionary.end()) {
                prefix = found->second;
                continue;
            }
            // The code goes out at the width in force before the new entry is added, because the
            // decoder learns each entry one code later.
            emit(prefix);
            if (dictionaryNext < 4096) {
                dictionary[key] = dictionaryNext++;
            } else if (options.clearWhenFull) {
                writer.Put(clearCode, codeSize);
                reset();
            }
            prefix = pixels[i];
        }
        // Flushes the last matched string. Empty pixels emit no data code, leaving only the
        // optional clear and end codes.
        emit(prefix);
    }
    if (options.endCode)
        writer.Put(endCode, codeSize);
    // The minCodeSize byte comes first, as BuildGif expects of imageData.
    stream.data.push_back(static_cast<uint8_t>(minCodeSize));
    const Bytes blocks = writer.Finish();
    stream.data.insert(stream.data.end(), blocks.begin(), blocks.end());
    return stream;
}

namespace {

// Little-endian: low byte first.
void PutU16(Bytes &out, uint16_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

} // namespace

Bytes BuildGif(const GifFixture &gif)
{
    Bytes out = { 'G', 'I', 'F', '8', '9', 'a' };
    PutU16(out, gif.width);
    PutU16(out, gif.height);
    // Bit 7 marks a global table and the low 3 bits hold screenBits - 1, written even when there
    // is no table, so screenBits must be 1..8.
    out.push_back(static_cast<uint8_t>((gif.globalTable ? 0x80 : 0) | (gif.screenBits - 1)));
    out.push_back(0); // background
    out.push_back(0); // aspect
    if (gif.globalTable) {
        // Writes 2^screenBits RGB triples; screenBits 3 writes 8 entries, which is 24 bytes.
        for (unsigned i = 0; i < (1u << gif.screenBits); ++i) {
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(static_cast<uint8_t>(2 * i));
            out.push_back(static_cast<uint8_t>(3 * i));
        }
    }
    // Copied as given, after the screen descriptor and global table and before the image
    // descriptor.
    for (const Bytes &extension : gif.extensions)
        out.insert(out.end(), extension.begin(), extension.end());
    // The image separator, then left 0, top 0, and the screen's own width and height.
    out.push_back(0x2C);
    PutU16(out, 0);
    PutU16(out, 0);
    PutU16(out, gif.width);
    PutU16(out, gif.height);
    // Bit 6 marks interlace. Bit 7 marks a local table, whose size exponent minus one goes in the
    // low 3 bits.
    uint8_t flags = gif.interlaced ? 0x40 : 0;
    if (gif.localBits > 0)
        flags |= static_cast<uint8_t>(0x80 | (gif.localBits - 1));
    out.push_back(flags);
    if (gif.localBits > 0) {
        for (unsigned i = 0; i < (1u << gif.localBits); ++i) {
            out.push_back(static_cast<uint8_t>(255 - i));
            out.push_back(static_cast<uint8_t>(i));
            out.push_back(7);
        }
    }
    // Copied verbatim, so for a well-formed file it must already start with the minimum code size
    // and end with the empty sub-block.
    out.insert(out.end(), gif.imageData.begin(), gif.imageData.end());
    // With trailer off, the file ends right after the image data.
    if (gif.trailer)
        out.push_back(0x3B);
    return out;
}

Bytes SimpleGif(uint16_t width, uint16_t height, unsigned bits, const Bytes &pixels)
{
    GifFixture gif;
    gif.width = width;
    gif.height = height;
    gif.screenBits = bits;
    gif.globalTable = true;
    // The GIF minimum code size is at least 2, so bits 1 still codes at 2 with clear code 4, while
    // bits 3 codes at 3.
    gif.imageData = EncodeLzw(pixels, std::max(2u, bits)).data;
    return BuildGif(gif);
}

Bytes PcxFixturePalette()
{
    Bytes palette;
    for (unsigned i = 0; i < 256; ++i) {
        palette.push_back(static_cast<uint8_t>(i));
        palette.push_back(static_cast<uint8_t>(255 - i));
        // 256 RGB triples, 768 bytes; for example colour 10 is (10, 245, 5).
        palette.push_back(static_cast<uint8_t>(i / 2));
    }
    return palette;
}

Bytes BuildPcx(const PcxFixture &pcx)
{
    // Header bytes not set below stay zero, including the left edge at bytes 4..5.
    uint8_t header[128] = {};
    header[0] = pcx.manufacturer;
    header[1] = pcx.version;
    header[2] = pcx.encoding;
    header[3] = pcx.bitsPerPlane;
    header[6] = static_cast<uint8_t>(pcx.top);
    header[7] = static_cast<uint8_t>(pcx.top >> 8);
    // The right edge says one column less than the lines hold, as padded files do; the reader
    // must not look at it.
    const uint16_t right = pcx.bytesPerLine > 0 ? pcx.bytesPerLine - 2 : 0;
    // Example: bytesPerLine 8 gives right 6, so with left 0 the header claims 7 columns while each
    // line holds 8 bytes.
    header[8] = static_cast<uint8_t>(right);
    header[9] = static_cast<uint8_t>(right >> 8);
    header[10] = static_cast<uint8_t>(pcx.bottom);
    header[11] = static_cast<uint8_t>(pcx.bottom >> 8);
    // The plane count sits at byte 65 and bytes per line at 66..67, little-endian like the edges.
    header[65] = pcx.planes;
    header[66] = static_cast<uint8_t>(pcx.bytesPerLine);
    header[67] = static_cast<uint8_t>(pcx.bytesPerLine >> 8);
    // Byte by byte: GCC 12 at -O3 takes a range insert here for an out-of-bounds copy.
    Bytes out;
    for (uint8_t byte : header)
        out.push_back(byte);
    for (uint8_t byte : pcx.data)
        out.push_back(byte);
    // Marker 12 (0x0C) and the 768-byte palette follow the data whatever bitsPerPlane says.
    if (pcx.paletteMarker) {
        out.push_back(12);
        for (uint8_t byte : PcxFixturePalette())
            out.push_back(byte);
    }
    return out;
}

// Treats raw as one stream, so runs may cross scan-line ends.
Bytes EncodePcxRuns(const Bytes &raw)
{
    Bytes out;
    for (size_t at = 0; at < raw.size();) {
        size_t run = 1;
        // A run stops at 63 because its count shares a byte with the 0xC0 flag in the top two
        // bits.
        while (at + run < raw.size() && raw[at + run] == raw[at] && run < 63)
            ++run;
        // A lone byte of 0xC0 or more would be read as a count, so it is written as a run of 1.
        // {0xC5} becomes C1 C5, {7, 7, 7} becomes C3 07, and {3} stays 03.
        if (run > 1 || raw[at] >= 0xC0) {
            out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(raw[at]);
        } else {
            out.push_back(raw[at]);
        }
        at += run;
    }
    return out;
}

Bytes NoiseBytes(size_t count, unsigned bound, uint32_t seed)
{
    Bytes out(count);
    // The seed is scrambled by one multiply, and the +1 makes seed 0 start at state 1. The same
    // count, bound and seed always give the same bytes.
    uint32_t state = seed * 2654435761u + 1;
    for (uint8_t &byte : out) {
        // A linear congruential step, wrapping modulo 2^32 in uint32_t.
        state = state * 1664525u + 1013904223u;
        // Takes bits from 16 upward, skipping the low bits, which repeat with short periods in a
        // power-of-two modulus generator. bound must be nonzero.
        byte = static_cast<uint8_t>((state >> 16) % bound);
    }
    return out;
}

} // namespace tarn::test
