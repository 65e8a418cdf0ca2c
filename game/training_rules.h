// training_rules.h -- one frame of a training session as rules alone: the training keys, the
// dummy's keys, the classic frame, the health refill and the reset. Drawing and sound go through
// the actions, so the same keys always give the same session.
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"
#include "game/training_readout.h"
#include "game/training_settings.h"

#include <array>
#include <cstdint>

namespace tarn {

// Frames the dummy can record (20 seconds).
constexpr int32_t kDummyRecordFrames = 600;
// Frames after the last blow before health comes back.
constexpr int32_t kRefillDelay = 45;

// Everything that decides what the next frame of training is, beside the fighters.
struct TrainingState {
    DummyAction dummy = DummyAction::Stand;
    bool refill = true;
    uint32_t overlays = OVERLAY_ALL; // shown only: nothing else reads them
    bool frozen = false;
    int32_t refillIn = 0; // frames until health comes back, 0 when nothing is pending
    bool recording = false; // fighter 1's keys drive the dummy and are kept
    bool playing = false; // the dummy plays what was kept, in a loop
    int32_t recorded = 0; // frames kept
    int32_t playedAt = 0; // the next kept frame to play
    std::array<uint8_t, kDummyRecordFrames> dummyKeys {}; // FighterButtons per frame
    uint32_t trainingKeysDown = 0; // the training keys held at the last frame, to see presses

    explicit TrainingState(const TrainingSettings &settings = {})
        : dummy(settings.dummy)
        , refill(settings.refill)
        , overlays(settings.overlays)
    {
    }
};

enum class TrainingFrame {
    Stepped, // the fighters took their steps and were drawn
    Frozen, // nothing moved: the picture is to be held as it was
};

// One frame. `computer`, when given, answers fighter 2's keys while the dummy is the computer (it
// is polled here only then). `readout` learns what happened; it decides nothing.
TrainingFrame StepTraining(GameState &state, TrainingState &training, TrainingReadout &readout, const KeyInput &keys,
    MatchActions &actions, const FighterKeys *fighterKeys = kFighterKeys, KeyInput *computer = nullptr);

// Both fighters back in their places with full health, the scroll as at the start.
void ResetFighters(GameState &state);

} // namespace tarn
