// frame_pacing.cpp -- the fixed upper frame rate, kept by a sleep and a short spin in PresentFrame
#include "engine/display/frame_pacing.h"

#include "engine/display/display.h"

namespace tarn {

int SetFrameRate(DisplayState &display, uint32_t framesPerSecond)
{
    if (framesPerSecond == 0)
        return 0;
    display.frameTimeMs = 1000 / framesPerSecond;
    return 1;
}

void WaitForFrame(DisplayState &display)
{
    Clock *clock = display.clock;
    if (!clock)
        return;
    // The sum wraps like the clock does; a frame start within one period of the wrap gives an
    // end below the clock, hence no wait (pinned by the wrap test).
    const uint32_t end = display.frameStart + display.frameTimeMs;
    for (uint32_t now = clock->NowMs(); now < end; now = clock->NowMs()) {
        // A busy wait would buy the same frame start for a whole core: sleep through all but the
        // last milliseconds, which a late wake-up could overrun.
        if (end - now > kPacingSpinMs)
            clock->SleepMs(end - now - kPacingSpinMs);
    }
    // The time after the wait, not end: a late frame is not made up for by a shorter next one.
    display.frameStart = clock->NowMs();
}

void HoldFrame(DisplayState &display)
{
    WaitForFrame(display);
    if (display.presenter)
        display.presenter->Hold();
}

} // namespace tarn
