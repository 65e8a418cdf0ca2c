// rounds.cpp -- the outcome of a round and of the match, and the words that announce them
#include "game/rounds.h"

namespace tarn {

int32_t TimeOutWinner(const GameState &state)
{
    const int32_t one = state.fighters[0].health, two = state.fighters[1].health;
    // Health alone decides: for example 120 against 80 gives fighter 0, and 50 against 50 gives
    // kDraw (2).
    return one > two ? 0 : two > one ? 1 : kDraw;
}

// Only fighter 0's health is read: if it has any left, fighter 0 is the winner, otherwise fighter
// 1 is, whatever fighter 1's health is.
int32_t KnockOutWinner(const GameState &state) { return state.fighters[0].health > 0 ? 0 : 1; }

void NoteRoundResult(MatchProgress &progress, const MatchRules &rules, int32_t winner, bool knockOut)
{
    // Rounds past kMaxRounds are counted but not stored, which is why DescribeMatch stops its loop
    // at kMaxRounds.
    if (progress.roundsPlayed < kMaxRounds) {
        progress.results[static_cast<size_t>(progress.roundsPlayed)] = winner;
        progress.knockOuts[static_cast<size_t>(progress.roundsPlayed)] = knockOut;
    }
    ++progress.roundsPlayed;
    // A draw adds no win; any other winner must be 0 or 1 to index `wins`.
    if (winner != kDraw)
        ++progress.wins[winner];
    const int32_t needed = WinsNeeded(rules.rounds);
    // For best of 3, two wins are needed; after 1-1 and a drawn third round, roundsPlayed reaches
    // 3 with equal wins, so the match is kDraw.
    if (progress.wins[0] >= needed || progress.wins[1] >= needed || progress.roundsPlayed >= rules.rounds) {
        progress.matchWinner = progress.wins[0] > progress.wins[1] ? 0
            : progress.wins[1] > progress.wins[0]                  ? 1
                                                                   : kDraw;
    }
}

namespace {

std::string Winner(int32_t winner)
{
    // The two outcomes that are not fighters are checked first; a fighter's 0-based number is
    // shown 1-based.
    return winner == kDraw ? "draw" : winner == kUndecided ? "undecided" : "fighter " + std::to_string(winner + 1);
}

} // namespace

std::string DescribeMatch(const MatchProgress &progress)
{
    std::string text;
    for (int32_t i = 0; i < progress.roundsPlayed && i < kMaxRounds; ++i) {
        const size_t r = static_cast<size_t>(i);
        text += (i == 0 ? "round " : ", round ") + std::to_string(i + 1) + " " + Winner(progress.results[r])
            + (progress.knockOuts[r] ? " by knock-out" : " on time");
    }
    // With no round played the text is only "match" and the winner.
    return text + (text.empty() ? "" : "; ") + "match " + Winner(progress.matchWinner);
}

const char *WinnerBanner(const MatchRules &rules, int32_t winner)
{
    if (winner == kDraw)
        return "DRAW";
    // Only a computer fighter beating a person's fighter gets this banner; two computers or two
    // people get the player banners.
    if (rules.computer[winner] && !rules.computer[1 - winner])
        return "COMPUTER WINS";
    return winner == 0 ? "PLAYER 1 WINS" : "PLAYER 2 WINS";
}

} // namespace tarn
