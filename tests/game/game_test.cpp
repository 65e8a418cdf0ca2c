// game_test.cpp -- the whole game on the headless backend with the generated data
#include "app/key_recording.h"
#include "app/shell.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarn {
namespace {

struct GameFixture : ::testing::Test {
    HeadlessPlatform platform;
    Game game;
    std::string dataDir = std::string(TARN_BINARY_DIR) + "/data";

    void SetUp() override
    {
        if (!std::filesystem::exists(dataDir + "/TEMA1.XM"))
            GTEST_SKIP() << "no generated game data in " << dataDir;
    }
};

// No key works while the music plays its first song position, Escape included; held on into the
// second position, Escape ends the game on the first frame there.
TEST_F(GameFixture, EscapeDuringTheIntroIsIgnoredUntilTheMusicMovesOn)
{
    platform.keyboard.script.Add(5, kDikEscape, true);
    Shell shell(platform, game, dataDir);
    EXPECT_EQ(shell.Run(), 0);
    // The intro lasts 7.68 s: 230 frames of 33 ms.
    EXPECT_GE(game.framesPlayed, 225u);
    EXPECT_LE(game.framesPlayed, 235u);
    EXPECT_EQ(game.state.inputEnabled, 1);
}

// Fighter 1 walks right up to the gap and stops there; the scene did not scroll.
TEST_F(GameFixture, WalkingRightStopsAtTheGapInTheRealGame)
{
    platform.keyboard.script.Add(240, 77, true);
    platform.keyboard.script.Add(340, 77, false);
    platform.keyboard.script.Add(345, kDikEscape, true);
    Shell shell(platform, game, dataDir);
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(game.state.fighters[0].x, 210);
    EXPECT_EQ(game.state.fighters[1].x, 230);
    EXPECT_EQ(game.state.scrollX, -200);
}

// The demo fight that ships with the data plays to fighter 2's knock-out, and the program then
// ends by itself: the recording ends with the knock-out, and a replay reads Escape after its end.
TEST_F(GameFixture, TheDemoFightEndsInAKnockOutAndThenTheProgramEnds)
{
    KeyReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(dataDir + "/DEMO.KEYS", error)) << error;
    Shell shell(platform, game, dataDir);
    shell.keyWrapper = [&replay](KeyInput &) -> KeyInput & { return replay; };
    EXPECT_EQ(shell.Run(), 0);
    const Fighter &loser = game.state.fighters[1];
    EXPECT_EQ(loser.health, 0);
    EXPECT_EQ(loser.state, KnockedOut);
    EXPECT_EQ(loser.frameIndex, 55) << "the knock-out ran to its end, not cut short by Escape";
    EXPECT_GT(game.state.fighters[0].health, 0);
    EXPECT_LT(game.state.fighters[0].health, 200) << "both fighters land blows";
    EXPECT_NE(game.state.scrollX, -200) << "the fight crosses the scroll range";
}

} // namespace
} // namespace tarn
