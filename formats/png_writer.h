// png_writer.h -- RGBA pictures as PNG files (for the desktop's icons)
#pragma once

#include <cstdint>
#include <vector>

namespace tarn {

struct RgbaPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels; // red, green, blue, alpha; row by row, top row first
};

// The picture as a PNG file: 8-bit RGBA, not interlaced, its pixels in stored (uncompressed)
// deflate blocks, which every reader takes and which keep the writer small.
std::vector<uint8_t> EncodePng(const RgbaPicture &picture);

} // namespace tarn
