// game_test.cpp -- the whole game on the headless backend with the generated data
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

} // namespace
} // namespace tarn
