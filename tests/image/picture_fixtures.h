// picture_fixtures.h -- small GIF, LZW and PCX writers for the picture tests
#pragma once

#include "engine/image/image.h"
#include "engine/image/picture_error.h"
#include "engine/io/byte_source.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tarn::test {

using Bytes = std::vector<uint8_t>;

// What a picture reader gave for a file held in memory, and where it left the position.
struct ReadResult {
    int result = 0;
    PictureError error = PictureError::None;
    uint64_t position = 0;
};

// Runs `reader` (ReadGif or ReadPcx) on `file` from its first byte.
template <typename Reader> ReadResult ReadFromMemory(Reader reader, Image &image, const Bytes &file)
{
    MemorySource source(file.data(), file.size());
    ReadResult r;
    r.result = reader(image, source, &r.error);
    r.position = source.Position();
    return r;
}

// Packs codes least significant bit first into GIF data sub-blocks (255 bytes at most each).
class CodeWriter {
public:
    void Put(uint32_t code, unsigned bits);
    // The sub-blocks followed by the empty one; with `terminate` false the empty one is left out.
    Bytes Finish(bool terminate = true);

private:
    Bytes bytes;
    uint32_t accumulator = 0;
    unsigned bitCount = 0;
};

struct LzwOptions {
    bool leadingClear = true;
    bool clearWhenFull = false; // else the table freezes at 4095 and codes stay 12 bits wide
    bool endCode = true;
};

struct LzwStream {
    Bytes data; // the minimum code size byte, then the sub-blocks
    uint32_t codesAfterFull = 0; // codes sent while the table was full
};

// A plain LZW encoder for GIF image data; every pixel must be below 2^minCodeSize.
LzwStream EncodeLzw(const Bytes &pixels, unsigned minCodeSize, LzwOptions options = {});

struct GifFixture {
    uint16_t width = 0;
    uint16_t height = 0;
    unsigned screenBits = 1; // colour table size exponent in the screen descriptor (1..8)
    bool globalTable = false; // the table itself: colour i = (i, 2i, 3i) modulo 256
    unsigned localBits = 0; // 0: no local table; colour i = (255 - i, i, 7)
    bool interlaced = false;
    std::vector<Bytes> extensions; // whole extension blocks, 0x21 included
    Bytes imageData; // minimum code size and sub-blocks
    bool trailer = true;
};

Bytes BuildGif(const GifFixture &gif);
// A GIF of palette indexes encoded with EncodeLzw at the table's own code size (2 at least).
Bytes SimpleGif(uint16_t width, uint16_t height, unsigned bits, const Bytes &pixels);

struct PcxFixture {
    uint8_t manufacturer = 10;
    uint8_t version = 5;
    uint8_t encoding = 1;
    uint8_t bitsPerPlane = 8;
    uint8_t planes = 1;
    uint16_t top = 0;
    uint16_t bottom = 0;
    uint16_t bytesPerLine = 0;
    Bytes data; // run-length coded
    bool paletteMarker = true; // 8-bit: 0x0C then 768 bytes, colour i = (i, 255 - i, i / 2)
};

Bytes BuildPcx(const PcxFixture &pcx);
// Run-length codes `raw`: runs of up to 63, and every byte of 0xC0 or more as a run.
Bytes EncodePcxRuns(const Bytes &raw);
// The palette BuildPcx writes.
Bytes PcxFixturePalette();

// Deterministic pseudo-random bytes below `bound`.
Bytes NoiseBytes(size_t count, unsigned bound, uint32_t seed);

} // namespace tarn::test
