// fill.h -- opaque and translucent rectangle fills, and the per-channel mix of two pixels
#pragma once

#include "engine/display/display.h"

#include <cstdint>

namespace tarn {

// Paints the rectangle (clipped to the screen) in `colour`, a pixel of the current 16-bit format,
// with the effect byte: the level darkens the colour, the mode lets the background show through
// (0 opaque, 1 three-quarter, 2 half, 3 quarter colour). Locks the drawing surface on demand and
// leaves it locked. Draws nothing (and leaves the lock as it was) when nothing is visible, on a
// display that is not 16 bits, for modes 4 and above and for levels 10 to 15.
void FillRect(
    DisplayState &display, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t effect, uint32_t colour);

// The per-channel mix of pixels `a` and `b` with weight `t` (0 gives a, 256 gives b).
uint32_t BlendColour(const DisplayState &display, uint32_t a, uint32_t b, uint32_t t);

} // namespace tarn
