// strike_reach_test.cpp -- the strikes reach a close opponent; bodies at the closest gap do not touch
#include "tools/assetgen/game_data.h"

#include <gtest/gtest.h>

namespace tarn::assetgen {
namespace {

const GameData &Data()
{
    static const GameData data = MakeGameData();
    return data;
}

using Bank = std::vector<SprFrameSpec>;

// Whether two placed frames share an opaque pixel: the question the game puts to
// SpriteBank::Collides at a strike (first bank's frame and place first), answered on the cells.
bool Collides(const Bank &bankA, int frameA, int xA, int yA, const Bank &bankB, int frameB, int xB, int yB)
{
    const SprFrameSpec &a = bankA[static_cast<size_t>(frameA)];
    const SprFrameSpec &b = bankB[static_cast<size_t>(frameB)];
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const int bx = xA + x - xB, by = yA + y - yB;
            if (bx < 0 || by < 0 || bx >= b.width || by >= b.height)
                continue;
            if (a.cells[static_cast<size_t>(y) * a.width + x] != kTransparent
                && b.cells[static_cast<size_t>(by) * b.width + bx] != kTransparent)
                return true;
        }
    }
    return false;
}

constexpr int kGround = 80; // the y of both fighters outside a jump
constexpr int kPunchStrike = 31; // attack1Frames[10]
constexpr int kKickStrike = 26; // attack2Frames[8]
// What a standing victim last drew: walk and idle frames.
constexpr int kStance[] = { 2, 3, 4, 5, 6, 9, 10, 11 };

// Fighter 1 at x, fighter 2 `gap` pixels further right. Walking, the two stop with their x 20
// apart (a step of 5 is refused once the gap is 20 or less).
struct Placement {
    int x1, x2;
};
Placement AtGap(int gap) { return { 100, 100 + gap }; }

TEST(StrikeReach, StrikesHitAStandingOpponentAtTheClosestGaps)
{
    for (int gap : { 20, 25, 30 }) {
        const Placement p = AtGap(gap);
        for (int strike : { kPunchStrike, kKickStrike }) {
            for (int victim : kStance) {
                // fighter 1 strikes fighter 2, and fighter 2 strikes fighter 1
                EXPECT_TRUE(Collides(Data().firstBank, strike, p.x1, kGround, Data().secondBank, victim, p.x2, kGround))
                    << "fighter 1's " << strike << " at gap " << gap << " against " << victim;
                EXPECT_TRUE(Collides(Data().firstBank, victim, p.x1, kGround, Data().secondBank, strike, p.x2, kGround))
                    << "fighter 2's " << strike << " at gap " << gap << " against " << victim;
            }
        }
    }
}

TEST(StrikeReach, StrikesMissAnOpponentOutOfReach)
{
    const Placement p = AtGap(60);
    for (int strike : { kPunchStrike, kKickStrike })
        for (int victim : kStance)
            EXPECT_FALSE(Collides(Data().firstBank, strike, p.x1, kGround, Data().secondBank, victim, p.x2, kGround))
                << strike << " against " << victim;
}

TEST(StrikeReach, BodiesWalkedUpToTheGapLimitDoNotTouch)
{
    std::vector<int> standing(std::begin(kStance), std::end(kStance));
    standing.insert(standing.end(), { 0, 1 }); // crouching
    for (int gap : { 20, 25 }) {
        const Placement p = AtGap(gap);
        for (int a : standing)
            for (int b : standing)
                EXPECT_FALSE(Collides(Data().firstBank, a, p.x1, kGround, Data().secondBank, b, p.x2, kGround))
                    << a << " against " << b << " at gap " << gap;
    }
}

} // namespace
} // namespace tarn::assetgen
