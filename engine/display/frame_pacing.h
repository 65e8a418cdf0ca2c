// frame_pacing.h -- the fixed upper frame rate, kept by a busy wait in PresentFrame
#pragma once

#include <cstdint>

namespace tarn {

struct DisplayState;

// frameTimeMs = 1000 / framesPerSecond (unsigned division: 30 gives 33 ms, above 1000 gives 0, no
// pacing). A rate of 0 is outside the interface and refused: 0, nothing changed.
int SetFrameRate(DisplayState &display, uint32_t framesPerSecond);

// The first step of PresentFrame: reads the platform's millisecond clock until it is no longer
// below frameStart + frameTimeMs (unsigned 32-bit sum and comparison, so within one period
// before the counter wraps there is no wait), without sleeping or yielding, then stores one more
// reading in frameStart. Does nothing before InitDisplay has given the record a clock.
void WaitForFrame(DisplayState &display);

} // namespace tarn
