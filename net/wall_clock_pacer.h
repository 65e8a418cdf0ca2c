// wall_clock_pacer.h -- real-time pacing for a headless run (a window paces by itself): one frame
// every 1/30 s of the wall clock, starting again after a long hold-up rather than racing to catch up
#pragma once

#include <chrono>
#include <thread>

namespace tarn {

class WallClockPacer {
public:
    // Sleeps until the next frame is due.
    void Pace()
    {
        const auto now = std::chrono::steady_clock::now();
        if (!started || now > next + 4 * kPeriod) {
            started = true;
            next = now;
        }
        std::this_thread::sleep_until(next);
        next += kPeriod;
    }

private:
    static constexpr auto kPeriod = std::chrono::microseconds(1000000 / 30);
    std::chrono::steady_clock::time_point next;
    bool started = false;
};

} // namespace tarn
