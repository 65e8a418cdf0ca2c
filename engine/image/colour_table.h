// colour_table.h -- blocks of ready-made 16-bit pixels made from palette colours
#pragma once

#include <cstdint>
#include <memory>

namespace tarn {

struct DisplayState;

// Rows of a shaded table: row r scales every channel by multiplier / 2^shift.
struct ShadeRow {
    uint8_t multiplier;
    uint8_t shift;
};

constexpr int kShadedRows = 14;

// clang-format off
constexpr ShadeRow shadeRows[kShadedRows] = {
    { 1, 0 }, // 16/16: the plain colours
    { 1, 4 }, // 1/16
    { 1, 3 }, // 2/16
    { 1, 2 }, // 4/16
    { 3, 3 }, // 6/16
    { 1, 1 }, // 8/16
    { 5, 3 }, // 10/16
    { 3, 2 }, // 12/16
    { 7, 3 }, // 14/16
    { 3, 4 }, // 3/16
    { 5, 4 }, // 5/16
    { 7, 4 }, // 7/16
    { 9, 4 }, // 9/16
    { 11, 4 }, // 11/16
};
// clang-format on

// Zero entries kept behind the last row of every table, so that a cell index of 0..255 read
// from any row stays inside the block whatever the palette's colour count (even 0): the blitters
// look cells up without testing them.
constexpr uint32_t kColourTablePadding = 256;

// One row of `colours` entries, or kShadedRows rows, in the display's 16-bit pixel format; row r
// starts at entry r x colours. Behind the rows, kColourTablePadding zero entries.
struct ColourTable {
    std::unique_ptr<uint16_t[]> block;
    uint16_t *entries = nullptr; // the first entry, at the start of block
    uint32_t colours = 0; // entries in one row
    uint32_t rows = 0; // 1 or kShadedRows
};

// The plain table of `count` colours (red, green, blue bytes from `rgb`); null without a valid
// 16-bit pixel format or without memory.
std::unique_ptr<ColourTable> BuildColourTable(const DisplayState &display, const uint8_t *rgb, uint32_t count);

// The 14-row table of shadeRows; null as above.
std::unique_ptr<ColourTable> BuildShadedColourTable(const DisplayState &display, const uint8_t *rgb, uint32_t count);

} // namespace tarn
