// sprite_collision.h -- the pixel-exact overlap test of two run-length frames
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"

#include <cstdint>

namespace tarn {

// Non-zero when `frameA` of `bankA` at (xA, yA) and `frameB` of `bankB` at (xB, yB), the second
// trimmed by the four margins (cells from its own edges), cover a common pixel with opaque cells.
int FramesCollide(DisplayState &display, const SpriteBank &bankA, uint32_t frameA, int32_t xA, int32_t yA,
    uint32_t frameB, int32_t xB, int32_t yB, const SpriteBank &bankB, int32_t marginLeft = 0, int32_t marginRight = 0,
    int32_t marginTop = 0, int32_t marginBottom = 0);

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

// Receives a frame's opaque cells, one run of a row at a time.
class OpaqueRunSink {
public:
    virtual ~OpaqueRunSink() = default;
    // Screen columns [start, end) of screen row `y` are opaque.
    virtual void Run(int32_t y, int32_t start, int32_t end) = 0;
};

// Hands `sink` the opaque runs of `frame` of `bank` placed at (x, y), in row order: the very cells
// FramesCollide compares, found by the same walk, so a picture of them shows what collides. Nothing
// for frames FramesCollide never finds touching (missing, pictures, streams that are not run-length).
void ForEachOpaqueRun(const SpriteBank &bank, uint32_t frame, int32_t x, int32_t y, OpaqueRunSink &sink);

} // namespace tarn
