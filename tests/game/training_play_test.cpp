// training_play_test.cpp -- training on the game thread: a frozen match is silent, and a frame
// played while frozen is heard for about that frame only
#include "app/match_setup.h"
#include "app/shell.h"
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarn {
namespace {

constexpr uint32_t kRate = 44100; // stereo 16-bit samples a second, as the game opens the device
constexpr uint64_t kPunch = 300, kStrike = kPunch + 10; // the intro is over by then

// The last sample frame of the played sound louder than a whisper.
size_t LastLoud(const std::vector<uint8_t> &played)
{
    size_t last = 0;
    for (size_t i = 0; i + 3 < played.size(); i += 4) {
        const int16_t left = static_cast<int16_t>(played[i] | (played[i + 1] << 8));
        const int16_t right = static_cast<int16_t>(played[i + 2] | (played[i + 3] << 8));
        if (left > 64 || left < -64 || right > 64 || right < -64)
            last = i / 4;
    }
    return last;
}

// Fighter 1 punches the dummy (every strike frame lands on a dummy that walks in); with
// `freezeAfterStrike` the match is frozen the frame after the blow and stays so to the end.
std::vector<uint8_t> PlayPunch(bool freezeAfterStrike)
{
    HeadlessPlatform platform;
    Game game;
    KeyScript &script = platform.keyboard.script;
    script.Add(kPunch - 60, kFighterKeys[0].right, true);
    script.Add(kPunch - 20, kFighterKeys[0].right, false);
    script.Add(kPunch, kFighterKeys[0].attack1, true);
    script.Add(kPunch + 1, kFighterKeys[0].attack1, false);
    if (freezeAfterStrike)
        script.Add(kStrike + 1, kTrainFreeze, true);
    script.Add(kStrike + 90, kDikEscape, true);
    TrainingSettings settings;
    settings.dummy = DummyAction::Walk;
    settings.refill = false;
    Shell shell(platform, game, TARN_BUILD_DATA_DIR);
    shell.rules = TrainingMatch(settings, 1).rules;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(game.state.fighters[1].health, 200 - kHealthPerHit) << "the punch landed";
    return platform.audio->Played();
}

TEST(TrainingPlay, AFrozenMatchIsSilentFromTheFrameAfterItsLastStep)
{
    if (!std::filesystem::exists(std::filesystem::path(TARN_BUILD_DATA_DIR) / "SFX.DAT"))
        GTEST_SKIP() << "the generated data is not built";
    const std::vector<uint8_t> frozen = PlayPunch(true), running = PlayPunch(false);
    ASSERT_EQ(frozen.size(), running.size());
    // The two runs sound the same up to the freeze (the blow's frame and its effect included);
    // from the freeze on, the frozen one is silent while the other plays on.
    size_t differ = 0;
    while (differ < frozen.size() && frozen[differ] == running[differ])
        ++differ;
    const double freezeHeard = static_cast<double>(differ / 4) / kRate;
    const double strikeShown = static_cast<double>(kStrike) / 30;
    // The device plays a little behind the frames it is given: the looping buffer and the start.
    EXPECT_GT(freezeHeard, strikeShown);
    EXPECT_LT(freezeHeard, strikeShown + 0.5);
    EXPECT_LE(LastLoud(frozen), differ / 4 + 1);
    EXPECT_GT(static_cast<double>(LastLoud(running)) / kRate, freezeHeard + 2);
}

} // namespace
} // namespace tarn
