// round_rules.h -- one frame of a match with rounds as rules alone: the announcement, the fight
// against the clock, the end of a round, the match's end and the rematch. Drawing and sound go
// through the actions, so a frame replayed unseen (online rollback) is the same frame.
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"
#include "game/rounds.h"

namespace tarn {

// Everything that decides what the next frame of a match is: the fighters and, with rounds,
// where the rounds stand. Online play saves, restores and compares it whole.
struct MatchState {
    GameState fight;
    MatchProgress progress;
};

// What a frame of rounds leaves on the screen.
enum class RoundFrame {
    Drawn, // the scene and the fighters were drawn: the bars and the overlay go over them
    Held, // the match is over and waits for a rematch: the picture stays as it was
    AttractOver, // attract mode's single match has ended: nothing more is played
};

// One frame of whichever phase the match is in. Keys count only in the fight, and for a rematch
// once the match is over: an attack key of a fighter the computer does not play, pressed after
// being let go (one held from the fight on does not count).
RoundFrame StepRounds(GameState &state, MatchProgress &progress, const KeyInput &keys, MatchActions &actions,
    const MatchRules &rules, const FighterKeys *fighterKeys = kFighterKeys);
inline RoundFrame StepRounds(MatchState &match, const KeyInput &keys, MatchActions &actions, const MatchRules &rules,
    const FighterKeys *fighterKeys = kFighterKeys)
{
    return StepRounds(match.fight, match.progress, keys, actions, rules, fighterKeys);
}

// Both fighters back in their places for a new match (`progress.matchNumber` counts it).
void StartNextMatch(GameState &state, MatchProgress &progress);

// FNV-1a over the fighters (as GameStateChecksum) and then every field of the progress.
uint64_t MatchStateChecksum(const MatchState &match);

} // namespace tarn
