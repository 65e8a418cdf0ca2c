// png_file.h -- PNG pictures for the tools, read and written through libpng (the game reads none)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

using Rgba = std::array<uint8_t, 4>;

// The largest picture pack takes, whatever its format: larger than any frame or scene, and small
// enough that its pixels and their colour indexes fit in memory whatever a header claims.
constexpr uint64_t kMaxSourcePixels = uint64_t { 4096 } * 4096;
constexpr const char *kTooManyPixels = "the picture has more than 4096 x 4096 pixels";

// A PNG as the tools take it. A palette PNG keeps its indexes and its palette, with the alpha of
// each entry (255 where the file gives none); any other PNG becomes red, green, blue and alpha
// bytes per pixel.
struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels; // one index per pixel, or four bytes per pixel, row by row
    std::vector<Rgba> palette; // indexed pictures only: 1 to 256 entries (pixels may lie beyond them)
};

// True when `start` begins with the PNG signature.
bool IsPngSignature(const uint8_t *start, size_t size);

// Reads `path` (at most 4096 x 4096 pixels); false with a one-line reason (libpng's, or the size
// limit's) when it is refused.
bool ReadPng(const std::string &path, PngPicture &picture, std::string &reason);

// Writes an 8-bit palette PNG of `indexes` (width x height, row by row) with `palette` (1 to 256
// colours); entries whose alpha is below 255 go into the transparency chunk. False with a reason
// when the file cannot be written.
bool WriteIndexedPng(const std::string &path, uint32_t width, uint32_t height, const std::vector<uint8_t> &indexes,
    const std::vector<Rgba> &palette, std::string &reason);

} // namespace tarn
