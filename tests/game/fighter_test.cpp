// fighter_test.cpp -- the rules of the match: input, walking and scrolling, jumps, strikes
#include "game/fighter.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace tarn {
namespace {

struct Keys : KeyInput {
    std::set<uint32_t> down;
    int Open() override { return 1; }
    int Poll() override { return 1; }
    // Only the low byte of the asked code is looked up, so a code in `down` matches any asked code
    // that shares that low byte.
    int IsKeyDown(uint32_t code) const override { return down.count(code & 255) ? 1 : 0; }
};

struct Recorder : MatchActions {
    bool touch = false;
    std::vector<std::pair<int32_t, int32_t>> effects; // (effect, panning)
    std::vector<int32_t> sprites[2];
    void DrawSprite(int fighter, int32_t sprite, int32_t, int32_t) override { sprites[fighter].push_back(sprite); }
    void PlayEffect(int32_t effect, int32_t panning) override { effects.emplace_back(effect, panning); }
    // The test sets `touch` itself, which decides whether every strike lands or every strike
    // misses.
    bool FightersTouch(const GameState &) override { return touch; }
};

struct MatchTest : ::testing::Test {
    GameState game;
    Keys keys;
    Recorder actions;

    // One frame of fighter f: its input unless busy, then its state step.
    bool Frame(int f)
    {
        if (!IsBusy(game.fighters[f].state))
            HandleInput(game, f, keys);
        // StepFighter reports through its return value; the knock-out test loops on it until it
        // returns true.
        return StepFighter(game, f, keys, actions);
    }
};

TEST_F(MatchTest, WalkingRightStopsAtTheTwentyPixelGap)
{
    keys.down = { kFighterKeys[0].right };
    for (int i = 0; i < 100; ++i)
        Frame(0);
    EXPECT_EQ(game.fighters[0].x, 210);
    EXPECT_EQ(game.fighters[1].x, 230);
    EXPECT_EQ(game.scrollX, -200);
}

TEST_F(MatchTest, WalkingLeftAtTheEdgeScrollsAndCarriesTheOtherFighter)
{
    const struct {
        int32_t scrollX, otherX, endScrollX, endOtherX;
    } cases[] = { { -200, 100, -50, 250 }, { -20, 100, 0, 120 } };
    for (const auto &c : cases) {
        // Each case starts from a fresh state, because the fixture's game outlives the loop.
        game = GameState {};
        game.fighters[0].x = -30;
        game.fighters[1].x = c.otherX;
        game.scrollX = c.scrollX;
        keys.down = { kFighterKeys[0].left };
        for (int i = 0; i < 100; ++i)
            Frame(0);
        EXPECT_EQ(game.fighters[0].x, -30);
        EXPECT_EQ(game.scrollX, c.endScrollX) << "from " << c.scrollX;
        EXPECT_EQ(game.fighters[1].x, c.endOtherX) << "from " << c.scrollX;
    }
}

TEST_F(MatchTest, AtTheScrollLimitWalkingRightMovesNobody)
{
    game.scrollX = -315;
    game.fighters[0].x = 250;
    game.fighters[1].x = 300;
    // The scroll has only 5 pixels left before -320, so it takes all of them and the other fighter
    // shifts back by 5. Once the scroll is at the limit, a second move shifts no one, not even the
    // walker.
    MoveFighter(game, 0, 5);
    EXPECT_EQ(game.scrollX, -320);
    EXPECT_EQ(game.fighters[1].x, 295);
    MoveFighter(game, 0, 5);
    EXPECT_EQ(game.scrollX, -320);
    EXPECT_EQ(game.fighters[0].x, 250);
    EXPECT_EQ(game.fighters[1].x, 295);
}

TEST_F(MatchTest, AJumpToTheRightFollowsTheSpeedTableAndLandsOnTheGround)
{
    // Fighter 1 is placed far away so that the 20-pixel gap never cuts the jump short.
    game.fighters[1].x = 400;
    keys.down = { kFighterKeys[0].jump, kFighterKeys[0].right };
    Frame(0);
    keys.down.clear();
    // The first entry is the x itself after the take-off frame, not a difference.
    std::vector<int32_t> steps { game.fighters[0].x };
    int32_t lastX = game.fighters[0].x;
    for (int i = 1; i < 32; ++i) {
        Frame(0);
        steps.push_back(game.fighters[0].x - lastX);
        lastX = game.fighters[0].x;
        // i == 14 is the fifteenth frame, counting the take-off frame.
        if (i == 14) {
            EXPECT_EQ(game.fighters[0].y, 20) << "60 pixels up after 15 frames";
        }
    }
    const std::vector<int32_t> expected { 2, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 5, 5, 5, 5, 4, 4, 4, 4, 4, 3, 3,
        3, 3, 2, 2, 2, 2 };
    EXPECT_EQ(steps, expected);
    EXPECT_EQ(game.fighters[0].y, 80);
    EXPECT_EQ(game.fighters[0].state, Idle);
}

TEST_F(MatchTest, LaterInputStepsWin)
{
    keys.down = { kFighterKeys[1].jump, kFighterKeys[1].attack1 };
    // Jump and attack are both held, and the attack is handled later, so its state replaces the
    // jump.
    HandleInput(game, 1, keys);
    EXPECT_EQ(game.fighters[1].state, Attack1);

    // Right held with crouch restarts the crouch every frame, so sprite 1 never shows.
    game = GameState {};
    keys.down = { kFighterKeys[0].right, kFighterKeys[0].crouch };
    for (int i = 0; i < 10; ++i)
        Frame(0);
    EXPECT_EQ(game.fighters[0].state, Crouch);
    // All ten frames draw sprite 0 because the crouch restarts every frame.
    EXPECT_EQ(actions.sprites[0], std::vector<int32_t>(10, 0));
}

TEST_F(MatchTest, AMissedStrikeStillSoundsOnTheStrikersSide)
{
    keys.down = { kFighterKeys[1].attack2 };
    Frame(1);
    keys.down.clear();
    for (int i = 1; i < 21; ++i)
        Frame(1);
    // Effect 2 belongs to attack2, and panning 256 is the striker's side (fighter 1). With `touch`
    // false, no damage is done.
    EXPECT_EQ(actions.effects, (std::vector<std::pair<int32_t, int32_t>> { { 2, 256 } }));
    EXPECT_EQ(game.fighters[0].health, 200);
    EXPECT_EQ(game.fighters[1].state, Idle);
}

TEST_F(MatchTest, TheFortiethHitKnocksOutAndTheMatchEndsFiftyFiveFramesLater)
{
    actions.touch = true;
    // At 5 points a hit, 200 health takes forty hits; starting from 10, it takes two.
    game.fighters[1].health = 10;
    for (int hit = 0; hit < 2; ++hit) {
        keys.down = { kFighterKeys[0].attack1 };
        Frame(0);
        keys.down.clear();
        for (int i = 1; i < 23; ++i)
            Frame(0);
    }
    EXPECT_EQ(game.fighters[1].health, 0);
    EXPECT_EQ(game.fighters[1].state, KnockedOut);
    // The two strikes sound on fighter 0's side at panning 0, and the knock-out effect sounds on
    // the victim's side.
    const std::vector<std::pair<int32_t, int32_t>> expected { { 1, 0 }, { 1, 0 }, { 3, 256 } };
    EXPECT_EQ(actions.effects, expected);

    // A knocked-out fighter is not hit again.
    keys.down = { kFighterKeys[0].attack1 };
    Frame(0);
    keys.down.clear();
    for (int i = 1; i < 23; ++i)
        Frame(0);
    EXPECT_EQ(game.fighters[1].state, KnockedOut);

    // Resetting the index makes the count cover the whole knock-out. StepFighter returns true on
    // its 55th step.
    game.fighters[1].frameIndex = 0;
    int frames = 0;
    while (!Frame(1))
        ++frames;
    EXPECT_EQ(frames + 1, 55);
}

TEST_F(MatchTest, HitReactionsShowTheirTwoSpritesAndEndAfterSixteenFrames)
{
    game.fighters[0].state = Hit1;
    game.fighters[0].y = 40;
    for (int i = 0; i < 16; ++i)
        Frame(0);
    EXPECT_EQ(game.fighters[0].y, 80);
    EXPECT_EQ(game.fighters[0].state, Idle);
    // A hit reaction shows sprite 36 for eight frames, then 37 for eight, while the fighter falls
    // from y 40 back to the ground at 80.
    std::vector<int32_t> expected(8, 36);
    expected.insert(expected.end(), 8, 37);
    EXPECT_EQ(actions.sprites[0], expected);
}

} // namespace
} // namespace tarn
