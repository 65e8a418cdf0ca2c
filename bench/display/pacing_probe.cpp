// pacing_probe.cpp -- how late frames start with the real clock: the pacing wait run at 30 frames
// a second on the SDL backend's millisecond clock, with the processor time it took
#include "engine/display/display.h"
#include "platform/sdl/sdl_platform.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

// Usage: tarn_pacing_probe [FRAMES]. Prints the lateness of each frame start past the period
// after the previous one, as percentiles, and the share of one core the process used.
int main(int argc, char **argv)
{
    const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
    std::unique_ptr<tarn::Platform> platform = tarn::MakeSdlPlatform({});
    tarn::DisplayState display;
    tarn::InitDisplay(display, { platform->GetClock(), platform->GetPresenter() }, nullptr);
    tarn::SetFrameRate(display, 30);

    using Clock = std::chrono::steady_clock;
    std::vector<double> lateMs;
    lateMs.reserve(static_cast<size_t>(frames));
    tarn::WaitForFrame(display);
    Clock::time_point previous = Clock::now();
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point wallStart = previous;
    for (int i = 0; i < frames; ++i) {
        tarn::WaitForFrame(display);
        const Clock::time_point now = Clock::now();
        lateMs.push_back(std::chrono::duration<double, std::milli>(now - previous).count() - display.frameTimeMs);
        previous = now;
    }
    const double cpu = ProcessCpuSeconds() - cpuStart;
    const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();
    std::sort(lateMs.begin(), lateMs.end());
    auto at = [&](double q) { return lateMs[static_cast<size_t>(q * static_cast<double>(lateMs.size() - 1))]; };
    std::printf("frames %d, period %u ms: frame start past the period p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, "
                "max %.2f ms; processor %.1f %% of one core\n",
        frames, display.frameTimeMs, at(0.5), at(0.9), at(0.99), lateMs.back(), 100.0 * cpu / wall);
    return 0;
}
