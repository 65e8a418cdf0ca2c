// rounds_test.cpp -- who wins a round, when the match is over, and the words that say so
#include "game/rounds.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Results are fed one at a time, and the winner must stay undecided until decidedAfter results are
// in. For example, three rounds with 0, 0 end after two because fighter 0 already has a majority,
// and five rounds with 1, 1, 1 end after three.
TEST(Rounds, TheMatchEndsWithAMajorityOrWhenEveryRoundIsPlayed)
{
    const struct {
        int32_t rounds;
        std::vector<int32_t> results;
        int32_t winner; // once all results are in
        size_t decidedAfter; // results noted when the match was decided
    } cases[] = {
        { 1, { 1 }, 1, 1 },
        { 1, { kDraw }, kDraw, 1 },
        { 3, { 0, 0 }, 0, 2 },
        { 3, { 0, 1, 1 }, 1, 3 },
        { 3, { kDraw, 0, kDraw }, 0, 3 },
        { 3, { 0, kDraw, 1 }, kDraw, 3 },
        { 5, { 1, 0, 1, kDraw, 1 }, 1, 5 },
        { 5, { 1, 1, 1 }, 1, 3 },
    };
    for (const auto &c : cases) {
        MatchRules rules;
        rules.rounds = c.rounds;
        MatchProgress progress;
        for (size_t i = 0; i < c.results.size(); ++i) {
            EXPECT_EQ(progress.matchWinner, kUndecided) << c.rounds << " rounds, result " << i;
            NoteRoundResult(progress, rules, c.results[i]);
            // Checked after every result, so a match decided too early fails as well as one
            // decided too late.
            EXPECT_EQ(progress.matchWinner != kUndecided, i + 1 >= c.decidedAfter)
                << c.rounds << " rounds, result " << i;
        }
        EXPECT_EQ(progress.matchWinner, c.winner) << c.rounds << " rounds";
        EXPECT_EQ(progress.roundsPlayed, static_cast<int32_t>(c.results.size()));
    }
}

// A default state has equal health, so a time-out is a draw. Lowering fighter 0 to 195 gives the
// time-out to fighter 1. Fighter 1 at 0 health then gives the knock-out to fighter 0.
TEST(Rounds, TimeOutGoesToMoreHealthAndTheBannerNamesTheWinner)
{
    GameState state;
    EXPECT_EQ(TimeOutWinner(state), kDraw);
    state.fighters[0].health = 195;
    EXPECT_EQ(TimeOutWinner(state), 1);
    state.fighters[1].health = 0;
    EXPECT_EQ(KnockOutWinner(state), 0);

    // The words depend on who the computer plays: "COMPUTER WINS" appears only when the computer
    // holds fighter 2 against a person, and with computers on both sides it still says "PLAYER 2
    // WINS".
    MatchRules people, computerTwo, computers;
    computerTwo.computer[1] = true;
    computers.computer[0] = computers.computer[1] = true;
    EXPECT_STREQ(WinnerBanner(people, 0), "PLAYER 1 WINS");
    EXPECT_STREQ(WinnerBanner(people, 1), "PLAYER 2 WINS");
    EXPECT_STREQ(WinnerBanner(people, kDraw), "DRAW");
    EXPECT_STREQ(WinnerBanner(computerTwo, 1), "COMPUTER WINS");
    EXPECT_STREQ(WinnerBanner(computerTwo, 0), "PLAYER 1 WINS");
    EXPECT_STREQ(WinnerBanner(computers, 1), "PLAYER 2 WINS");
    MatchProgress progress;
    MatchRules three;
    three.rounds = 3;
    EXPECT_EQ(DescribeMatch(progress), "match undecided");
    // The last argument marks a knock-out; false is a result on time, as the description below
    // shows.
    NoteRoundResult(progress, three, 1, true);
    NoteRoundResult(progress, three, kDraw, false);
    EXPECT_EQ(DescribeMatch(progress), "round 1 fighter 2 by knock-out, round 2 draw on time; match undecided");
    // With two wins for fighter 2 out of three rounds, the match goes to fighter 2 despite the
    // draw.
    NoteRoundResult(progress, three, 1, false);
    EXPECT_EQ(DescribeMatch(progress),
        "round 1 fighter 2 by knock-out, round 2 draw on time, round 3 fighter 2 on time; match fighter 2");

    // Partial seconds count up: a single frame left still shows 1, and only 0 shows 0.
    EXPECT_EQ(TimerSeconds(kRoundFrames), 99);
    EXPECT_EQ(TimerSeconds(1), 1);
    EXPECT_EQ(TimerSeconds(0), 0);
}

} // namespace
} // namespace tarn
