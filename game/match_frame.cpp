// match_frame.cpp -- one frame of the match's rules
#include "game/match_frame.h"

namespace tarn {

bool StepMatch(GameState &state, const KeyInput &keys, MatchActions &actions, const FighterKeys *fighterKeys)
{
    for (int f = 0; f < 2; ++f) {
        if (!IsBusy(state.fighters[f].state))
            HandleInput(state, f, keys, fighterKeys[f]);
        // The background is fighter 1's bank's picture, drawn before fighter 1 so both lie over it.
        if (f == 0)
            actions.DrawSprite(0, kBackgroundSprite, state.scrollX, 0);
        if (StepFighter(state, f, keys, actions, fighterKeys[f]))
            return true;
    }
    return false;
}

} // namespace tarn
