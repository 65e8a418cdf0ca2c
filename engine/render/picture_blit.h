// picture_blit.h -- colour-keyed copies of picture surfaces onto the drawing surface
#pragma once

#include "engine/display/display.h"

#include <cstdint>

namespace tarn {

// Copies the rectangle (sourceX, sourceY, width, height) of `picture` to (x, y) on the drawing
// surface, clipped to the picture and to the screen clip, leaving out the pixels equal to the key
// (key 0: the picture's own source colour key). Ends the drawing lock first: the device cannot copy
// into a locked surface. Non-zero when copied or when nothing was visible; 0 when the display
// refused (no surfaces, the lock could not be ended, the copy failed).
int BlitPicture(DisplayState &display, int32_t x, int32_t y, const Surface *picture, int32_t sourceX, int32_t sourceY,
    int32_t width, int32_t height, uint32_t key);

} // namespace tarn
