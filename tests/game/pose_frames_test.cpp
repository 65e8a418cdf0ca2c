// pose_frames_test.cpp -- the pose table names exactly the sprites the match draws in each state
#include "game/fighter.h"
#include "game/pose_frames.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tarn {
namespace {

// Keys that are never down, so the stepped fighter only plays out the state it was put in.
struct NoKeys : KeyInput {
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t) const override { return 0; }
};

// Collects every sprite number the fighter step asks to draw; effects are ignored and the fighters
// never touch, so no strike can change the state.
struct Drawn : MatchActions {
    std::set<int32_t> sprites;
    void DrawSprite(int, int32_t sprite, int32_t, int32_t) override { sprites.insert(sprite); }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const GameState &) override { return false; }
};

// Sprite numbers of every table row whose pose text equals name, from first to last inclusive;
// rows sharing a pose give their union, and an unknown name gives an empty set.
std::set<int32_t> PoseSprites(const std::string &name)
{
    std::set<int32_t> sprites;
    for (const PoseFrames &pose : kPoseFrames)
        if (name == pose.pose)
            for (int32_t sprite = pose.first; sprite <= pose.last; ++sprite)
                sprites.insert(sprite);
    return sprites;
}

TEST(PoseFrames, EachPoseListsTheSpritesItsStateDraws)
{
    const struct {
        int32_t state;
        const char *pose;
    } cases[] = {
        { Idle, "idle" },
        { Walk, "walk" },
        { Crouch, "crouch" },
        { Jump, "jump" },
        { Attack1, "first attack" },
        { Attack2, "second attack" },
        { Hit1, "hit by the first attack" },
        { Hit2, "hit by the second attack" },
        { KnockedOut, "knock-out" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pose);
        // A fresh state per case, so each pose starts from the defaults with only fighter 0's
        // state set.
        GameState game;
        game.fighters[0].state = c.state;
        NoKeys keys;
        Drawn drawn;
        // Longer than any frame list: looping states go round, the others end.
        for (int frame = 0; frame < 100 && game.fighters[0].state == c.state; ++frame)
            if (StepFighter(game, 0, keys, drawn))
                break;
        EXPECT_EQ(drawn.sprites, PoseSprites(c.pose));
    }
    // The scene row must name the background sprite and nothing else.
    EXPECT_EQ(PoseSprites("scene"), (std::set<int32_t> { kBackgroundSprite }));
}

} // namespace
} // namespace tarn
