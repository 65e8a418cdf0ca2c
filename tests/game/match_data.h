// match_data.h -- a small data folder for whole-game tests: plain banks, a short module, marked effects
#pragma once

#include <cstdint>
#include <string>

namespace tarn::test {

// What the small data draws and plays, for tests to look for in frames and sound.
struct MatchData {
    // Every fighter frame is a solid block of this size, so strikes land exactly when the frames'
    // left edges are less than a block apart.
    static constexpr int kBlock = 40;
    // The scene is black above this row (the bars lie on black) and striped below it.
    static constexpr int kStripesTop = 180;
    // The first song position lasts this many seconds; the module has no notes, so the sound is
    // the effects alone.
    static constexpr double kIntroSeconds = 16 * 6 * 2.5 / 125;
    // Effect samples: constant values whose sign tells the strikes (positive) from the knock-out
    // (negative).
    static constexpr int16_t kStrikeLevel = 8000;
    static constexpr int16_t kKnockOutLevel = -8000;
};

// Writes GRUNDA.SPR/.PAL, GRUNDAB.SPR/.PAL, TEMA1.XM and SFX.DAT into a fresh folder named after
// `name` and this process (test cases run side by side); returns the folder.
std::string WriteMatchData(const std::string &name);

} // namespace tarn::test
