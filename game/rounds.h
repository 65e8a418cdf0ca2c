// rounds.h -- what wraps the classic match when rounds are asked for: the rules, the round
// timer, the outcome of each round and of the match
#pragma once

#include "game/fighter.h"
#include "game/training_settings.h"

#include <array>
#include <cstdint>
#include <string>

namespace tarn {

constexpr int32_t kMaxRounds = 9;
constexpr int32_t kRoundSeconds = 99;
constexpr int32_t kRoundFrames = kRoundSeconds * 30;
// An outcome that is not a fighter's number.
constexpr int32_t kDraw = 2;
constexpr int32_t kUndecided = -1;

// What the options add around the classic match. With `rounded` false the classic match runs
// exactly as it always has.
struct MatchRules {
    bool rounded = false;
    int32_t rounds = 1; // best of this many (odd, 1..kMaxRounds)
    bool computer[2] = {}; // fighters the computer plays, for the banners
    bool attract = false; // match after match until a key is pressed
    bool singleMatch = false; // attract mode that still ends after one match
    // Training: fighter 1 against a dummy, no timer and no end (`rounded` is then false).
    bool training = false;
    TrainingSettings trainingSettings;
    uint64_t trainingSeed = 1; // the computer dummy's chances
};

enum class RoundPhase : int32_t {
    Announce, // "ROUND n" over the fighters in their places; no keys count
    Fight, // the classic match's frame, with the timer running
    RoundOver, // the picture of the round's end held, with who won it
    MatchOver, // the match's winner shown until a rematch, Escape or the next attract match
};

// Where the match stands. The computer player reads it beside the game state.
struct MatchProgress {
    RoundPhase phase = RoundPhase::Announce;
    int32_t phaseFrames = 0; // frames shown in this phase
    int32_t round = 1;
    int32_t framesLeft = kRoundFrames; // of this round's fight
    int32_t wins[2] = {};
    int32_t roundsPlayed = 0;
    std::array<int32_t, kMaxRounds> results {}; // per round played: 0, 1 or kDraw
    std::array<bool, kMaxRounds> knockOuts {}; // per round played: ended by a knock-out (else the clock)
    int32_t matchWinner = kUndecided; // 0, 1 or kDraw once the match is over
    int32_t matchNumber = 0; // counts the matches played in this run, from 0
    bool rematchArmed = false; // the match is over and no attack key is held: the next press asks
};

// The fighter with more health, or kDraw when both have as much.
int32_t TimeOutWinner(const GameState &state);

// The fighter still standing after a knock-out.
int32_t KnockOutWinner(const GameState &state);

// The round's outcome noted; the match is over when a fighter has won most of the rounds, or when
// all of them were played (more wins wins, as many is a draw).
void NoteRoundResult(MatchProgress &progress, const MatchRules &rules, int32_t winner, bool knockOut = false);

// The rounds and the match in words, e.g. "round 1 fighter 2 by knock-out, round 2 draw on time;
// match undecided".
std::string DescribeMatch(const MatchProgress &progress);

// Rounds a fighter must win to take the match.
constexpr int32_t WinsNeeded(int32_t rounds) { return rounds / 2 + 1; }

// The seconds the timer shows: rounded up, so it reads 99 at the bell and 0 only at the end.
constexpr int32_t TimerSeconds(int32_t framesLeft) { return (framesLeft + 29) / 30; }

// The banner that names the winner of a round or match: "PLAYER 1 WINS", "PLAYER 2 WINS",
// "COMPUTER WINS" (the computer beat a person) or "DRAW".
const char *WinnerBanner(const MatchRules &rules, int32_t winner);

} // namespace tarn
