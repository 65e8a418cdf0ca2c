// match_frame.h -- the rules of one frame of the match, for the local loop and for online play alike
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"

namespace tarn {

// One frame of the rules: each fighter in turn reads its keys (when not busy) and takes its step,
// with the background asked for between fighter 1's input and its step. True when the match ends
// in this frame (the end of a knock-out); the rest of the frame is then not played. `fighterKeys`
// are the two fighters' keys (the classic table unless the player's settings change them).
bool StepMatch(
    GameState &state, const KeyInput &keys, MatchActions &actions, const FighterKeys *fighterKeys = kFighterKeys);

} // namespace tarn
