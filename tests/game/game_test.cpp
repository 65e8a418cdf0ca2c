// game_test.cpp -- the whole game on the headless backend with the generated data
#include "app/key_recording.h"
#include "app/shell.h"
#include "engine/render/sprite_draw.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace tarn {
namespace {

// A sprite drawn over the scene: the bank (0 or 1), the sprite number and the place.
struct Placed {
    int bank;
    int32_t sprite, x, y;
};

// The scene as the game draws it at `scrollX`, with `sprites` over it, shown through a display of
// its own.
HeadlessPresenter::Frame SceneWith(const std::string &dataDir, int32_t scrollX, std::vector<Placed> sprites)
{
    HeadlessPlatform platform;
    DisplayState display;
    InitDisplay(display, { platform.clock, platform.presenter }, nullptr);
    SetVideoMode(display, 320, 200, 16);
    CreateDisplaySurfaces(display, DISPLAY_SYSTEM_MEMORY | DISPLAY_WAIT_VERTICAL_BLANK, nullptr, nullptr);
    SpriteBank banks[2];
    banks[0].Load(display, (dataDir + "/GRUNDA.SPR").c_str());
    banks[1].Load(display, (dataDir + "/GRUNDAB.SPR").c_str());
    DrawFrame(display, banks[0], kBackgroundSprite, scrollX, 0, 0);
    for (const Placed &placed : sprites)
        DrawFrame(display, banks[placed.bank], static_cast<uint32_t>(placed.sprite), placed.x, placed.y, 0);
    PresentFrame(display);
    HeadlessPresenter::Frame frame = platform.presenter.LastFrame();
    for (SpriteBank &bank : banks)
        bank.Free();
    ShutdownDisplay(display);
    return frame;
}

// The translucent backdrop of a health bar over screen pixel `d` (5-6-5): a quarter of yellow
// plus three quarters of the pixel.
uint32_t BackdropOver(uint32_t d)
{
    const uint32_t quarterYellow = (0xFFE0u >> 2) & 0x39E7u;
    const uint32_t half = (d >> 1) & 0x7BEFu;
    return (quarterYellow + half + ((half >> 1) & 0x39E7u)) & 0xFFFFu;
}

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

// A screen without the game's 16-bit mode: start-up names the display's refusal like the other
// refusals, nothing is played and the run fails.
TEST_F(GameFixture, ADisplayThatRefusesIsNamedAndNothingIsPlayed)
{
    platform.presenter.sixteenBitLayout = kLayout888; // what a 16-bit mode would be: 24 bits
    Shell shell(platform, game, dataDir);
    ::testing::internal::CaptureStderr();
    const int result = shell.Run();
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(game.displayRefusal, DisplayError::DepthRefused);
    EXPECT_NE(printed.find("tarnholme: display: the screen cannot show the mode's colour depth\n"), std::string::npos)
        << printed;
    EXPECT_EQ(game.framesPlayed, 0u);
    EXPECT_EQ(platform.presenter.FrameCount(), 0u);
    EXPECT_EQ(game.matchEnd, Game::MatchEnd::Playing);
    EXPECT_EQ(game.display.device, nullptr) << "the display was shut down";
    EXPECT_FALSE(game.sound.initialised) << "the sound was shut down";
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

// The last frame of the demo shows the scene everywhere but where the fighters stand and where
// the bars are. Each fighter shows: the frame differs in thousands of pixels from the scene with
// only the other fighter on it. The bars have the health's colour up to health / 2 and the
// backdrop after it.
TEST_F(GameFixture, TheDemosLastFrameShowsSceneFightersAndBars)
{
    constexpr int kFrameWidth = 105, kFrameHeight = 104; // the generated fighters' frames
    constexpr int32_t kLastKnockOutSprite = 50;
    KeyReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(dataDir + "/DEMO.KEYS", error)) << error;
    Shell shell(platform, game, dataDir);
    shell.keyWrapper = [&replay](KeyInput &) -> KeyInput & { return replay; };
    ASSERT_EQ(shell.Run(), 0);

    const GameState &state = game.state;
    const Fighter &winner = state.fighters[0], &loser = state.fighters[1];
    ASSERT_EQ(loser.state, KnockedOut);
    const Placed one { 0, winner.frame, winner.x, winner.y }, two { 1, kLastKnockOutSprite, loser.x, loser.y };
    const HeadlessPresenter::Frame shown = platform.presenter.LastFrame();
    const HeadlessPresenter::Frame scene = SceneWith(dataDir, state.scrollX, {});
    const HeadlessPresenter::Frame withoutOne = SceneWith(dataDir, state.scrollX, { two });
    const HeadlessPresenter::Frame withoutTwo = SceneWith(dataDir, state.scrollX, { one });
    ASSERT_EQ(shown.width, 320);
    ASSERT_EQ(scene.width, 320);

    auto inFrame = [&](const Fighter &fighter, int x, int y) {
        return x >= fighter.x && x < fighter.x + kFrameWidth && y >= fighter.y && y < fighter.y + kFrameHeight;
    };
    const struct {
        int left;
        uint32_t colour;
    } bars[2] = { { 30, 0xF800 }, { 190, 0x001F } };
    int onlyOneDiffers = 0, onlyTwoDiffers = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 320; ++x) {
            const uint32_t pixel = shown.PixelAt(x, y), background = scene.PixelAt(x, y);
            bool inBar = false;
            for (int f = 0; f < 2; ++f) {
                if (x < bars[f].left || x >= bars[f].left + 100 || y < 30 || y >= 45)
                    continue;
                inBar = true;
                const bool filled = x < bars[f].left + state.fighters[f].health / 2;
                ASSERT_EQ(pixel, filled ? bars[f].colour : BackdropOver(background)) << "bar pixel " << x << ", " << y;
            }
            if (inBar)
                continue;
            if (!inFrame(winner, x, y) && !inFrame(loser, x, y)) {
                ASSERT_EQ(pixel, background) << "scene pixel " << x << ", " << y;
            }
            onlyOneDiffers += pixel != withoutOne.PixelAt(x, y);
            onlyTwoDiffers += pixel != withoutTwo.PixelAt(x, y);
        }
    }
    EXPECT_GT(onlyOneDiffers, 1000) << "fighter 1 shows at " << winner.x;
    EXPECT_GT(onlyTwoDiffers, 1000) << "fighter 2 shows at " << loser.x;
}

} // namespace
} // namespace tarn
