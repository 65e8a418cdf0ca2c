// clip_rect.h -- clipping a rectangle against a clip rectangle with exclusive right and bottom edges
#pragma once

#include "engine/display/display.h"

#include <cstdint>

namespace tarn {

// Clips x, y, width and height (updated in place) against `clip`; `skipX` and `skipY` get the
// columns and rows cut off at the left and at the top. Non-zero when something stays visible.
int ClipRect(
    int32_t &x, int32_t &y, int32_t &width, int32_t &height, int32_t &skipX, int32_t &skipY, const ScreenClip &clip);

// The screen clip as drawing straight into the locked surface may use it: screenClip inside the
// display's width and height, so that no write leaves the surface whatever screenClip holds.
ScreenClip DrawingClip(const DisplayState &display);

} // namespace tarn
