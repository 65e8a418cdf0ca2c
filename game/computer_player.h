// computer_player.h -- the computer at a fighter's keys: a key snapshot of its own, made from the
// game state alone
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"
#include "game/random.h"
#include "game/rounds.h"

#include <array>
#include <cstdint>

namespace tarn {

struct ComputerSettings {
    bool plays[2] = {}; // which fighters the computer plays
    int32_t level[2] = { 2, 2 }; // 1 (beatable by someone new) .. 3 (punishes mistakes)
    uint64_t seed = 0;
    const FighterKeys *keys = kFighterKeys; // the fighters' keys, as the game reads them
};

// Stands between the keys of the people (keyboard, script or replay) and the game. Each Poll it
// looks at the game state and the match's progress (positions, states, health, the frames it has
// seen) and decides which of its fighters' keys are down; those keys of the people are ignored,
// every other key passes through. It reads no clock and no thread timing, and draws its chances
// from a generator seeded with the seed, the match's number and the fighter, so a run with the
// same seed and the same people's keys gives the same fight.
class ComputerPlayer final : public KeyInput {
public:
    ComputerPlayer(KeyInput &people, const GameState &state, const MatchProgress &progress, ComputerSettings settings);

    int Open() override { return people.Open(); }
    int Poll() override;
    int IsKeyDown(uint32_t code) const override;

    // What one fighter's brain keeps from frame to frame.
    struct Seen {
        int32_t x, y, state, frameIndex, frame;
    };
    struct Brain {
        Random random;
        std::array<Seen, 16> history {}; // the other fighter, one entry a frame, newest at `newest`
        uint32_t newest = 0;
        uint32_t seenFrames = 0;
        int32_t rangeError = 0; // how far off its idea of the distance is, re-judged now and then
        int32_t judgeFrames = 0;
        int32_t idleFrames = 0; // level 1: standing about
        int32_t freeInRange = 0; // frames free and in reach without starting an attack
        int32_t patience = 0; // frames to wait just out of reach before stepping in
        bool evading = false;
        uint32_t keyDown = 0; // scan code held this frame, 0 for none
    };

private:
    void StartMatch();
    void Decide(int f);
    uint32_t Choose(int f, Brain &brain, const Seen &other);

    KeyInput &people;
    const GameState &state;
    const MatchProgress &progress;
    ComputerSettings settings;
    int32_t matchNumber = -1;
    int32_t round = 0;
    Brain brains[2];
};

} // namespace tarn
