// training_overlay.h -- what training draws over the match: the collision masks, the inputs, the
// damage and the frame data, and a line naming the dummy's action and the session's switches
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "game/training_readout.h"
#include "game/training_rules.h"

namespace tarn {

// The colours of the masks: what can hit, and what can be hit.
struct MaskColours {
    uint8_t attack[3] = { 255, 40, 40 };
    uint8_t body[3] = { 40, 255, 200 };
};
// The masks are drawn at half strength, over the fighters.
constexpr uint8_t kMaskEffect = 0x20;

// The collision masks of this frame from the fighters' banks: on a frame with a strike, the two
// masks that strike compared (the striker's in the attack colour); on any other frame, the masks a
// strike would compare, both in the body colour.
void DrawHitAreas(DisplayState &display, const SpriteBank (&banks)[2], const GameState &state,
    const CollisionProbe &probe, const MaskColours &colours = {});

// The overlays `training.overlays` switches on, and the status line, drawn with `font`.
void DrawTrainingText(DisplayState &display, const SpriteBank &font, const TrainingState &training,
    const TrainingReadout &readout, const GameState &state);

} // namespace tarn
