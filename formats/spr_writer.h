// spr_writer.h -- writes sprite banks (.SPR) and their palette files (.PAL)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

constexpr int kTransparent = -1;

struct SprFrameSpec {
    // 0 for a frame number without a record.
    bool present = true;
    uint8_t type = 5;
    uint16_t width = 0;
    uint16_t height = 0;
    uint8_t palette = 0; // written for types that carry a palette byte
    // Palette index per cell, row by row; kTransparent cells are skipped in run-length frames and
    // stored as 0 in plain ones.
    std::vector<int> cells;
    // Picture frames (type 8).
    uint16_t sourceX = 0, sourceY = 0;
    uint8_t keyIndex = 0;
    std::string pictureName;
    // When set, written instead of the frame's encoded pixel data (for malformed test banks).
    std::vector<uint8_t> rawData;
    bool useRawData = false;
};

struct PaletteSpec {
    bool shaded = false;
    std::vector<std::array<uint8_t, 3>> colours; // red, green, blue
};

// True for frame types whose record holds a palette byte.
constexpr bool HasPaletteByte(uint8_t type) { return (type & 6) != 0 && type != 8; }

// The skip/copy stream of a run-length frame: counts of 0..127 take one byte, larger ones two
// (high byte with bit 7 set first); cells are one byte, or two with the index in the second.
std::vector<uint8_t> EncodeRunLength(const std::vector<int> &cells, int cellBytes);

std::vector<uint8_t> WriteSpr(const std::vector<SprFrameSpec> &frames);
std::vector<uint8_t> WritePal(const std::vector<PaletteSpec> &palettes);

} // namespace tarn
