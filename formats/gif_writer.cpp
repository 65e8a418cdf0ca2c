// gif_writer.cpp -- GIF89a container and the variable-length LZW encoder
#include "formats/gif_writer.h"

#include "formats/byte_writer.h"

#include <algorithm>
#include <unordered_map>

namespace tarn {

namespace {

constexpr int kMaxCodeSize = 12;
constexpr uint32_t kTableSize = 1u << kMaxCodeSize;

// Packs codes of varying width into bytes, least significant bit first.
class BitPacker {
public:
    void Put(uint32_t code, int size)
    {
        accumulator |= code << bitCount;
        bitCount += size;
        while (bitCount >= 8) {
            bytes.push_back(static_cast<uint8_t>(accumulator));
            accumulator >>= 8;
            bitCount -= 8;
        }
    }
    std::vector<uint8_t> Finish()
    {
        if (bitCount > 0)
            bytes.push_back(static_cast<uint8_t>(accumulator));
        return std::move(bytes);
    }

private:
    uint32_t accumulator = 0;
    int bitCount = 0;
    std::vector<uint8_t> bytes;
};

int ColourBits(size_t colours)
{
    int bits = 1;
    while ((size_t { 1 } << bits) < colours && bits < 8)
        ++bits;
    return bits;
}

} // namespace

// The encoder mirrors the decoder's bookkeeping: after each code it sends (but the first after a
// clear) the decoder assigns the next table entry and widens its codes once that entry is
// 2^size - 1. The encoder adds its entry one code earlier, so it widens when the entry it adds
// is 2^size, which lands the change on the same code.
std::vector<uint8_t> EncodeLzw(const std::vector<uint8_t> &pixels, int minimumCodeSize)
{
    const uint32_t clearCode = 1u << minimumCodeSize;
    const uint32_t endCode = clearCode + 1;
    BitPacker out;
    std::unordered_map<uint32_t, uint32_t> table; // (prefix code << 8 | pixel) -> code
    int size = minimumCodeSize + 1;
    uint32_t nextCode = endCode + 1;

    auto reset = [&] {
        table.clear();
        size = minimumCodeSize + 1;
        nextCode = endCode + 1;
    };
    // What the decoder does after reading a code: assign an entry while the table has room.
    auto advance = [&] {
        if (nextCode >= kTableSize)
            return;
        if (nextCode == (1u << size) && size < kMaxCodeSize)
            ++size;
    };

    out.Put(clearCode, size);
    if (pixels.empty()) {
        out.Put(endCode, size);
        return out.Finish();
    }
    uint32_t prefix = pixels[0];
    for (size_t i = 1; i < pixels.size(); ++i) {
        const uint32_t key = prefix << 8 | pixels[i];
        if (const auto found = table.find(key); found != table.end()) {
            prefix = found->second;
            continue;
        }
        out.Put(prefix, size);
        if (nextCode < kTableSize) {
            table.emplace(key, nextCode);
            advance();
            ++nextCode;
        } else {
            out.Put(clearCode, size);
            reset();
        }
        prefix = pixels[i];
    }
    out.Put(prefix, size);
    advance();
    out.Put(endCode, size);
    return out.Finish();
}

std::vector<uint8_t> WriteGif(const IndexedPicture &picture)
{
    const int bits = ColourBits(picture.palette.size());
    ByteWriter out;
    out.Text("GIF89a", 6);
    out.U16Le(picture.width);
    out.U16Le(picture.height);
    out.U8(0x80 | (bits - 1) << 4 | (bits - 1)); // global table, its colour resolution and size
    out.U8(0); // background colour
    out.U8(0); // pixel shape: square
    for (size_t i = 0; i < (size_t { 1 } << bits); ++i) {
        if (i < picture.palette.size())
            out.Bytes(picture.palette[i]);
        else
            out.Zeros(3);
    }
    out.U8(0x2C);
    out.U16Le(0);
    out.U16Le(0);
    out.U16Le(picture.width);
    out.U16Le(picture.height);
    out.U8(0); // no local table, not interlaced

    const int minimumCodeSize = std::max(bits, 2); // the format allows no smaller root size
    out.U8(static_cast<uint32_t>(minimumCodeSize));
    const std::vector<uint8_t> codes = EncodeLzw(picture.pixels, minimumCodeSize);
    for (size_t pos = 0; pos < codes.size(); pos += 255) {
        const size_t length = std::min<size_t>(255, codes.size() - pos);
        out.U8(static_cast<uint32_t>(length));
        out.Bytes(std::span(codes).subspan(pos, length));
    }
    out.U8(0);
    out.U8(0x3B);
    return std::move(out.bytes);
}

} // namespace tarn
