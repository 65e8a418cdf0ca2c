// live_controls.cpp -- the status line and the key actions of the live player
#include "tools/xmplay/live_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarn {
namespace {

constexpr uint32_t kMeterCells = 10;

// The meter reads in decibels so that quiet passages still move it: each cell is 4.8 dB, the
// full meter spanning 48 dB below full scale.
uint32_t MeterCells(uint32_t peak)
{
    // A silent block shows an empty meter without taking the logarithm of zero.
    if (peak == 0)
        return 0;
    // Peaks above 32768 are held at full scale, so the level never goes above 0 dB.
    const double decibels = 20.0 * std::log10(std::min(peak, 32768u) / 32768.0);
    // Half scale, for example: peak 16384 is about -6.0 dB, (-6.0 + 48) / 4.8 = 8.75, which rounds
    // up to 9 cells. A peak of 32768 fills all 10 cells. A peak quieter than -48 dB gives a
    // negative count, and the clamp turns that into 0.
    return static_cast<uint32_t>(std::clamp(std::ceil((decibels + 48.0) / 4.8), 0.0, double(kMeterCells)));
}

} // namespace

std::string FormatTime(uint64_t frames, uint32_t rate)
{
    // A rate of 0 shows 0:00 instead of dividing by zero. At 44100 Hz, 5,292,000 frames are 120 s,
    // which prints as "2:00".
    const uint64_t seconds = rate ? frames / rate : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
        static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string FormatStatus(const PlayStatus &status)
{
    const uint32_t cells = MeterCells(status.peak);
    char text[160];
    // The meter is padded with spaces up to kMeterCells, so the closing bracket and the pause flag
    // keep their column.
    std::snprintf(text, sizeof text, "pos %03u/%03u  pat %02u  row %02u/%02u  spd %u  bpm %u  %s/%s  [%s%s]%s",
        status.position, status.songLength, status.pattern, status.row, status.patternRows, status.speed, status.bpm,
        FormatTime(status.elapsedFrames, status.rate).c_str(), FormatTime(status.totalFrames, status.rate).c_str(),
        std::string(cells, '#').c_str(), std::string(kMeterCells - cells, ' ').c_str(),
        status.paused ? "  paused" : "");
    return text;
}

std::string ProgressBar(uint64_t done, uint64_t total, uint32_t width)
{
    // A total of 0 gives an empty bar at 0%. A done count past the total is shown as a full bar,
    // not an overlong one.
    const uint64_t shown = total ? std::min(done, total) : 0;
    // With done 30, total 40 and width 40: 30 cells are filled and the bar reads 75%.
    const uint32_t filled = total ? static_cast<uint32_t>(shown * width / total) : 0;
    const uint32_t percent = total ? static_cast<uint32_t>(shown * 100 / total) : 0;
    std::string bar(width + 2, ' ');
    bar.front() = '[';
    bar.back() = ']';
    std::fill_n(bar.begin() + 1, filled, '#');
    char tail[8];
    std::snprintf(tail, sizeof tail, " %3u%%", percent);
    bar.append(tail);
    return bar;
}

PlayerAction ActionForKey(TerminalKey key)
{
    switch (key) {
    case TerminalKey::Space:
        return PlayerAction::TogglePause;
    case TerminalKey::Quit:
    case TerminalKey::Interrupt:
        return PlayerAction::Quit;
    case TerminalKey::Left:
        return PlayerAction::PreviousOrder;
    case TerminalKey::Right:
        return PlayerAction::NextOrder;
    default:
        return PlayerAction::None;
    }
}

uint32_t OrderJumpTarget(uint32_t from, int32_t step, uint32_t songLength)
{
    if (songLength == 0)
        return 0;
    // The sum is taken in 64 bits, so a step back from entry 0 becomes -1 and clamps to 0 instead
    // of wrapping.
    const int64_t target = std::clamp<int64_t>(int64_t(from) + step, 0, int64_t(songLength) - 1);
    return static_cast<uint32_t>(target);
}

} // namespace tarn
