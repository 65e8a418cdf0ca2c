// frame_data_test.cpp -- the measured frame data against figures worked out from the fighters' steps
#include "game/frame_data.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

class NoKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t) const override { return 0; }
};

// Notes the step on which the rules ask whether the fighters touch; every strike lands.
class StrikeCounter final : public MatchActions {
public:
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const GameState &) override
    {
        asked = step;
        ++strikes;
        return true;
    }
    int32_t step = 0, asked = -1, strikes = 0;
};

// One fighter's attack stepped on its own: how many steps it lasts and on which (from 0) it strikes.
struct AttackSteps {
    int32_t length = 0, strike = -1, strikes = 0;
};
AttackSteps StepAttack(int32_t move)
{
    GameState state;
    state.fighters[0].state = move;
    NoKeys keys;
    StrikeCounter actions;
    AttackSteps steps;
    for (; state.fighters[0].state == move && steps.length < 100; ++steps.length) {
        actions.step = steps.length;
        StepFighter(state, 0, keys, actions);
    }
    steps.strike = actions.asked;
    steps.strikes = actions.strikes;
    return steps;
}

// Steps a fighter spends in a hit state before it stands again.
int32_t StunSteps(int32_t hitState)
{
    GameState state;
    state.fighters[1].state = hitState;
    NoKeys keys;
    StrikeCounter actions;
    int32_t steps = 0;
    for (; state.fighters[1].state == hitState && steps < 100; ++steps)
        StepFighter(state, 1, keys, actions);
    return steps;
}

TEST(FrameData, EachAttackMatchesWhatItsStepsGive)
{
    const std::vector<FrameDataRow> rows = MeasureFrameData();
    ASSERT_EQ(rows.size(), 4u);
    for (const FrameDataRow &row : rows) {
        const int32_t move = row.frames.move;
        SCOPED_TRACE(std::string(MoveName(move)) + " by fighter " + std::to_string(row.attacker + 1));
        const AttackSteps attack = StepAttack(move);
        ASSERT_GE(attack.strike, 0);
        const int32_t stun = StunSteps(move == Attack1 ? Hit1 : Hit2);
        // Pressed on frame 1, the attack strikes on frame strike + 1 and the attacker acts again on
        // frame length + 1. Fighter 2 steps after fighter 1 within a frame: struck by fighter 1, its
        // stun starts on the strike's frame; fighter 1 struck by fighter 2 starts on the next.
        const int32_t strikeFrame = attack.strike + 1;
        const int32_t victimFree = strikeFrame + (row.attacker == 0 ? 0 : 1) + stun;
        EXPECT_EQ(row.frames.startUp, attack.strike);
        EXPECT_EQ(row.frames.active, attack.strikes);
        EXPECT_EQ(row.frames.recovery, attack.length - attack.strike - attack.strikes);
        EXPECT_TRUE(row.frames.landed);
        EXPECT_TRUE(row.frames.advantageKnown);
        EXPECT_EQ(row.frames.advantage, victimFree - (attack.length + 1));
    }
}

TEST(FrameData, TheTableHasALinePerAttackAndFighter)
{
    const std::string table = FormatFrameDataTable(MeasureFrameData());
    EXPECT_NE(table.find("punch        1        10       1        12      +3\n"), std::string::npos) << table;
    EXPECT_NE(table.find("kick         2         8       1        12      +4\n"), std::string::npos) << table;
}

} // namespace
} // namespace tarn
