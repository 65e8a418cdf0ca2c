// sprite_draw.h -- drawing a sprite bank's frames on the display's drawing surface
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"

#include <cstdint>

namespace tarn {

// Draws `frame` of `bank` with its top-left corner at (x, y) on the drawing surface with the
// effect byte (bits 4..7 mode, bits 0..3 level), locking the surface on demand.
void DrawFrame(DisplayState &display, const SpriteBank &bank, uint32_t frame, int32_t x, int32_t y, uint8_t effect);

} // namespace tarn
