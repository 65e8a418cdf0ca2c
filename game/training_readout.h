// training_readout.h -- what training shows of the match: each fighter's last inputs, the masks the
// last collision test compared, the damage of the last blow and the frame data of the last attack,
// all learnt by watching the rules play. Nothing here decides anything in the match.
#pragma once

#include "game/fighter.h"
#include "game/fighter_buttons.h"
#include "game/key_input.h"

#include <array>
#include <cstdint>

namespace tarn {

// The last inputs of one fighter, newest first, each with the frames it was held.
struct InputLog {
    static constexpr int32_t kEntries = 8;
    struct Entry {
        uint8_t buttons = 0;
        int32_t frames = 0;
    };
    std::array<Entry, kEntries> entries {};
    int32_t count = 0;

    void Note(uint8_t buttons);
};

// The two masks one collision test compared, as the rules placed them.
struct CollisionProbe {
    bool tested = false;
    int32_t striker = 0;
    bool touched = false;
    int32_t frame[2] = {};
    int32_t x[2] = {};
    int32_t y[2] = {};
};

// Frame data of one attack, measured as it was played.
struct MoveFrames {
    int32_t move = 0; // Attack1 or Attack2; 0 before any attack
    int32_t startUp = 0; // frames before the first one on which the blow could land
    int32_t active = 0; // frames on which it could land
    int32_t recovery = 0; // frames after, until the attacker could act again
    bool landed = false;
    bool interrupted = false; // hit before it ended: no recovery, no advantage
    bool advantageKnown = false;
    int32_t advantage = 0; // frames the attacker could act before the other (negative: after)
};

// Watches one fighter's attacks frame by frame.
struct MoveWatch {
    bool watching = false;
    int32_t move = 0;
    int32_t startFrame = 0; // the frame number the attack began on
    int32_t frames = 0;
    int32_t firstActive = 0; // 1-based within the attack, 0 while none
    int32_t active = 0;
    bool landed = false;
    int32_t freeAt = 0; // when waiting for the other: the frame the attacker could act on
};

struct TrainingReadout {
    InputLog inputs[2];
    CollisionProbe probe; // this frame's strike, if any
    int32_t lastDamage[2] = {}; // taken by each fighter at its last blow
    MoveFrames lastMove[2]; // each fighter's last attack
    MoveWatch watch[2];
    bool waitingForOther[2] = {};
    int32_t freeSince[2] = { 1, 1 }; // the first frame of the current free stretch, 0 while busy
    int32_t frameNumber = 0; // frames stepped so far
    int32_t stepState[2] = {}; // the state each fighter was in while it stepped this frame
    int32_t healthBefore[2] = { 200, 200 };
};

// Stands between the rules and the engine: passes every request on and notes, for the readout,
// which state each fighter stepped in and what each collision test compared.
class WatchedActions final : public MatchActions {
public:
    WatchedActions(MatchActions &inner, const GameState &state, TrainingReadout &readout)
        : inner(inner)
        , state(state)
        , readout(readout)
    {
    }
    void DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y) override;
    void PlayEffect(int32_t effect, int32_t panning) override { inner.PlayEffect(effect, panning); }
    bool FightersTouch(const GameState &state) override;
    void DrawHeldScene(const GameState &state) override { inner.DrawHeldScene(state); }

private:
    MatchActions &inner;
    const GameState &state;
    TrainingReadout &readout;
    int32_t stepping = 0; // the fighter whose step drew last
};

// Before a frame's step: forgets the last frame's strike.
void BeginReadoutFrame(TrainingReadout &readout, const GameState &state);
// After a frame's step: the inputs each fighter read, damage, and the attacks' frame data.
void EndReadoutFrame(TrainingReadout &readout, const GameState &state, const uint8_t (&buttons)[2]);

} // namespace tarn
