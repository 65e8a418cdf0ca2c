// indexed_picture.h -- a picture of palette indexes with its colours, as the picture writers take it
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace tarn {

struct IndexedPicture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> pixels; // width x height palette indexes, row by row, top row first
    std::vector<std::array<uint8_t, 3>> palette; // red, green, blue; at most 256 colours
};

} // namespace tarn
