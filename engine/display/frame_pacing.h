// frame_pacing.h -- the fixed upper frame rate, kept by a wait in PresentFrame
#pragma once

#include <cstdint>

namespace tarn {

struct DisplayState;

// frameTimeMs = 1000 / framesPerSecond (unsigned division: 30 gives 33 ms, above 1000 gives 0, no
// pacing). A rate of 0 is outside the interface and refused: 0, nothing changed.
int SetFrameRate(DisplayState &display, uint32_t framesPerSecond);

// The first step of PresentFrame: waits until the platform's millisecond clock is no longer below
// frameStart + frameTimeMs (unsigned 32-bit sum and comparison, so within one period before the
// counter wraps there is no wait), then stores one more reading in frameStart. The wait sleeps
// until kPacingSpinMs before the deadline and reads the clock in a loop for the rest, so a frame
// still starts within a clock tick of its time while the processor idles. Does nothing before
// InitDisplay has given the record a clock.
void WaitForFrame(DisplayState &display);

// How long before the deadline the wait stops sleeping: a sleep may overrun by about a
// millisecond, and the last stretch is read off the clock.
constexpr uint32_t kPacingSpinMs = 2;

// While the game has nothing new to show (the wait after the match): paces like PresentFrame and
// tells the presenter that the picture on screen stays for another frame.
void HoldFrame(DisplayState &display);

} // namespace tarn
