// computer_player_test.cpp -- the computer's key snapshot: its fighter's keys are its own, the rest
// pass through, and it presses nothing outside a fight
#include "game/computer_player.h"
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// A person holding every key there is.
struct EveryKey final : KeyInput {
    int polls = 0;
    int Open() override { return 1; }
    int Poll() override { return ++polls; }
    int IsKeyDown(uint32_t) const override { return 1; }
};

// Keys of fighter `f` the computer holds.
int HeldKeys(const ComputerPlayer &computer, int f)
{
    const FighterKeys &k = kFighterKeys[f];
    int held = 0;
    for (uint32_t code : { k.right, k.left, k.crouch, k.jump, k.attack1, k.attack2 })
        held += computer.IsKeyDown(code);
    return held;
}

TEST(ComputerPlayer, OwnsItsFightersKeysAndPassesTheOthers)
{
    EveryKey person;
    GameState state;
    MatchProgress progress;
    ComputerSettings settings;
    settings.plays[1] = true;
    ComputerPlayer computer(person, state, progress, settings);

    progress.phase = RoundPhase::Announce;
    computer.Poll();
    EXPECT_EQ(person.polls, 1) << "the people's keys are read on each Poll";
    EXPECT_EQ(HeldKeys(computer, 1), 0) << "nothing pressed before the fight";
    EXPECT_EQ(HeldKeys(computer, 0), 6);
    EXPECT_EQ(computer.IsKeyDown(kDikEscape), 1);

    // In the fight, 230 pixels apart, it walks towards fighter 1 (left) and presses nothing else.
    progress.phase = RoundPhase::Fight;
    computer.Poll();
    EXPECT_EQ(HeldKeys(computer, 1), 1);
    EXPECT_EQ(computer.IsKeyDown(kFighterKeys[1].left), 1);
}

} // namespace
} // namespace tarn
