// run_length_blitter.h -- drawing run-length sprite streams through a colour row, clipped and blended
#pragma once

#include "engine/image/sprite_bank.h"
#include "engine/render/pixel_blend.h"

#include <cstdint>

namespace tarn {

struct DisplayState;

// Where the blitter starts: the stream position and the run it is in at the first visible row.
struct RunState {
    // Negative: cells left in a transparent run; positive: cells left in a copy run whose next
    // cell is at `stream`. Never 0.
    int32_t run = 0;
    const uint8_t *stream = nullptr; // the next cell or count
};

// Steps over `fullWidth` x `skipY` cells of the stream at `stream` (cells of `cellBytes` bytes),
// as the first visible row needs. The stream must cover more than those cells (the loader checks
// every stream).
RunState FindFirstVisibleRow(const uint8_t *stream, uint32_t fullWidth, uint32_t skipY, uint32_t cellBytes = 1);

// The colour row of a mode (0..3) and level (0..15) in a table of `tableRows` rows: 0..13 a row
// of the shaded table, kBlackRow the all-black table, kNoRow when nothing is drawn (levels 10..15,
// and rows a plain table does not have).
constexpr int kBlackRow = -1;
constexpr int kNoRow = -2;
int ColourRow(uint32_t mode, uint32_t level, uint32_t tableRows);

// Draws the visible rectangle of a run-length frame (1-byte palette indexes) whose visible
// top-left pixel is at `dest` (rows `pitch` bytes apart, 16-bit pixels): `entries` is the colour
// table of `colours` colours per row and `tableRows` rows (1 or 14); `skipX` and `skipY` are the
// columns and rows cut at the left and top. Draws nothing for modes 4 and above, for levels 10 to
// 15, and for levels that need a shaded table on a plain one. `ready`, when given, holds the
// frame's segments with the pixels of each mode's full-brightness row made ready at load time;
// the picture is the same either way. Allocates nothing.
void BlitRunLength(const DisplayState &display, uint8_t *dest, int32_t pitch, const uint8_t *pixels,
    const uint16_t *entries, uint32_t colours, uint32_t tableRows, uint32_t fullWidth, uint32_t fullHeight,
    uint32_t visibleWidth, uint32_t visibleHeight, uint32_t skipX, uint32_t skipY, uint8_t effect,
    const ReadySegments *ready = nullptr);

} // namespace tarn
