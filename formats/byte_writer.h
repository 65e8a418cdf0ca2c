// byte_writer.h -- appends little-endian numbers, fixed-width texts and blocks to a byte vector
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tarn {

class ByteWriter {
public:
    void U8(uint32_t v) { bytes.push_back(static_cast<uint8_t>(v)); }
    void U16Le(uint32_t v)
    {
        U8(v);
        U8(v >> 8);
    }
    void U32Le(uint32_t v)
    {
        U16Le(v);
        U16Le(v >> 16);
    }
    // `text` cut or padded with `pad` to exactly `width` bytes.
    void Text(std::string_view text, size_t width, uint8_t pad = 0)
    {
        for (size_t i = 0; i < width; ++i)
            U8(i < text.size() ? static_cast<uint8_t>(text[i]) : pad);
    }
    void Bytes(std::span<const uint8_t> block) { bytes.insert(bytes.end(), block.begin(), block.end()); }
    void Zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }
    // Overwrites a 16- or 32-bit value written earlier at `offset`.
    void PatchU16Le(size_t offset, uint32_t v)
    {
        bytes[offset] = static_cast<uint8_t>(v);
        bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
    }
    void PatchU32Le(size_t offset, uint32_t v)
    {
        PatchU16Le(offset, v);
        PatchU16Le(offset + 2, v >> 16);
    }
    size_t Size() const { return bytes.size(); }

    std::vector<uint8_t> bytes;
};

} // namespace tarn
