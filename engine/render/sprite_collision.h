// sprite_collision.h -- the pixel-exact overlap test of two run-length frames
#pragma once

#include "engine/display/display.h"

#include <cstdint>

namespace tarn {

// A frame placed for the test: its checked run-length stream, full size, the screen position of
// its first visible cell, visible size and the columns and rows cut at its left and top.
struct PlacedFrame {
    const uint8_t *stream = nullptr;
    uint32_t cellBytes = 1;
    int32_t fullWidth = 0;
    int32_t fullHeight = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t skipX = 0;
    int32_t skipY = 0;
};

// Trims x, y, the visible width and height and skipX, skipY by the margins SetMargins stored,
// counted from the frame's own edges (cells already cut count towards them). Non-zero when
// something is left.
int ApplyMargins(const DisplayState &display, int32_t &x, int32_t &y, int32_t &width, int32_t &height,
    int32_t fullWidth, int32_t fullHeight, int32_t &skipX, int32_t &skipY);

// Non-zero when the opaque cells of `a` and `b` share a screen pixel: the two streams are walked
// in step over the screen rows both frames show, and their opaque runs compared as column
// intervals. Reads only the counts, stops at the first overlap, allocates nothing.
int RunLengthOverlap(const PlacedFrame &a, const PlacedFrame &b);

} // namespace tarn
