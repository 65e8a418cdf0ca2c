// round_rules.cpp -- the phases of a match with rounds, frame by frame
#include "game/round_rules.h"

#include "formats/fnv_hash.h"
#include "game/match_frame.h"
#include "game/state_checksum.h"

#include <initializer_list>

namespace tarn {

namespace {

constexpr int32_t kAnnounceFrames = 45; // "ROUND n" stays at least this long
constexpr int32_t kRoundOverFrames = 90; // the end of a round held, with its winner
constexpr int32_t kAttractMatchOverFrames = 90; // attract mode: the winner shown, then on

// Keys for fighters that stand between rounds: nothing is pressed.
class NoKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t) const override { return 0; }
};

// Between rounds the fighters stand and breathe: their state steps run with no key pressed.
void StepWithoutKeys(GameState &state, MatchActions &actions)
{
    NoKeys none;
    for (int f = 0; f < 2; ++f) {
        if (f == 0)
            actions.DrawSprite(0, kBackgroundSprite, state.scrollX, 0);
        StepFighter(state, f, none, actions);
    }
}

// The classic match's frame; true when a knock-out has run its course, the scene then held as it
// last stood (the classic match does not show that frame, which may lack a fighter).
bool StepFight(GameState &state, const KeyInput &keys, MatchActions &actions, const FighterKeys *fighterKeys)
{
    if (!StepMatch(state, keys, actions, fighterKeys))
        return false;
    actions.DrawHeldScene(state);
    return true;
}

void EndRound(MatchProgress &progress, const MatchRules &rules, int32_t winner, bool knockOut)
{
    NoteRoundResult(progress, rules, winner, knockOut);
    progress.phase = RoundPhase::RoundOver;
    progress.phaseFrames = 0;
}

// Both fighters back in their places for the next round; the music plays on, so keys stay enabled.
void StartRound(GameState &state, MatchProgress &progress)
{
    const int32_t inputEnabled = state.inputEnabled;
    state = GameState {};
    state.inputEnabled = inputEnabled;
    progress.phase = RoundPhase::Announce;
    progress.phaseFrames = 0;
    progress.framesLeft = kRoundFrames;
}

bool AttackDown(const KeyInput &keys, const FighterKeys &table)
{
    return keys.IsKeyDown(table.attack1) || keys.IsKeyDown(table.attack2);
}

// An attack key of a person's fighter pressed after the match ended. The computer's presses do
// not count: it would start rematch after rematch on its own.
bool RematchAsked(MatchProgress &progress, const KeyInput &keys, const MatchRules &rules, const FighterKeys *table)
{
    bool down = false;
    for (int f = 0; f < 2; ++f)
        down = down || (!rules.computer[f] && AttackDown(keys, table[f]));
    if (!progress.rematchArmed) {
        progress.rematchArmed = !down;
        return false;
    }
    return down;
}

RoundFrame StepMatchOver(GameState &state, MatchProgress &progress, const KeyInput &keys, MatchActions &actions,
    const MatchRules &rules, const FighterKeys *fighterKeys)
{
    ++progress.phaseFrames;
    if (rules.attract && progress.phaseFrames >= kAttractMatchOverFrames) {
        if (rules.singleMatch)
            return RoundFrame::AttractOver;
        StartNextMatch(state, progress);
        StepWithoutKeys(state, actions);
    } else if (!rules.attract && RematchAsked(progress, keys, rules, fighterKeys)) {
        StartNextMatch(state, progress);
        StepWithoutKeys(state, actions);
    } else if (!rules.attract && progress.phaseFrames > 1) {
        // Waiting for a rematch or Escape, the picture stays as it is.
        return RoundFrame::Held;
    } else {
        actions.DrawHeldScene(state);
    }
    return RoundFrame::Drawn;
}

} // namespace

RoundFrame StepRounds(GameState &state, MatchProgress &progress, const KeyInput &keys, MatchActions &actions,
    const MatchRules &rules, const FighterKeys *fighterKeys)
{
    switch (progress.phase) {
    case RoundPhase::Announce:
        StepWithoutKeys(state, actions);
        if (++progress.phaseFrames >= kAnnounceFrames && state.inputEnabled) {
            progress.phase = RoundPhase::Fight;
            progress.phaseFrames = 0;
        }
        break;
    case RoundPhase::Fight:
        ++progress.phaseFrames;
        if (StepFight(state, keys, actions, fighterKeys))
            EndRound(progress, rules, KnockOutWinner(state), true);
        else if (--progress.framesLeft == 0)
            EndRound(progress, rules, TimeOutWinner(state), false);
        break;
    case RoundPhase::RoundOver:
        actions.DrawHeldScene(state);
        if (++progress.phaseFrames < kRoundOverFrames)
            break;
        if (progress.matchWinner == kUndecided) {
            ++progress.round;
            StartRound(state, progress);
        } else {
            progress.phase = RoundPhase::MatchOver;
            progress.phaseFrames = 0;
            progress.rematchArmed = false;
        }
        break;
    case RoundPhase::MatchOver:
        return StepMatchOver(state, progress, keys, actions, rules, fighterKeys);
    }
    return RoundFrame::Drawn;
}

void StartNextMatch(GameState &state, MatchProgress &progress)
{
    const int32_t matchNumber = progress.matchNumber + 1;
    progress = MatchProgress {};
    progress.matchNumber = matchNumber;
    StartRound(state, progress);
}

uint64_t MatchStateChecksum(const MatchState &match)
{
    uint64_t hash = GameStateChecksum(match.fight);
    const MatchProgress &p = match.progress;
    for (int32_t field : { static_cast<int32_t>(p.phase), p.phaseFrames, p.round, p.framesLeft, p.wins[0], p.wins[1],
             p.roundsPlayed, p.matchWinner, p.matchNumber, static_cast<int32_t>(p.rematchArmed) })
        hash = Fnv1aU32(static_cast<uint32_t>(field), hash);
    for (size_t r = 0; r < p.results.size(); ++r) {
        hash = Fnv1aU32(static_cast<uint32_t>(p.results[r]), hash);
        hash = Fnv1aU32(p.knockOuts[r] ? 1u : 0u, hash);
    }
    return hash;
}

} // namespace tarn
