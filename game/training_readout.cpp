// training_readout.cpp -- learning the inputs, damage, collision masks and frame data of training
// by watching the rules play
#include "game/training_readout.h"

#include <algorithm>
#include <initializer_list>

namespace tarn {

void InputLog::Note(uint8_t buttons)
{
    if (count > 0 && entries[0].buttons == buttons) {
        ++entries[0].frames;
        return;
    }
    std::copy_backward(entries.begin(), entries.end() - 1, entries.end());
    entries[0] = { buttons, 1 };
    count = std::min(count + 1, kEntries);
}

// The scene is fighter 1's bank's sprite, asked for before fighter 1's step: it is no fighter's step.
void WatchedActions::DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y)
{
    if (fighter != 0 || sprite != kBackgroundSprite) {
        stepping = fighter;
        readout.stepState[fighter] = state.fighters[fighter].state;
    }
    inner.DrawSprite(fighter, sprite, x, y);
}

// A strike asks this once, from inside the striker's step, after the striker has drawn.
bool WatchedActions::FightersTouch(const GameState &game)
{
    const bool touched = inner.FightersTouch(game);
    CollisionProbe &probe = readout.probe;
    probe.tested = true;
    probe.striker = stepping;
    probe.touched = touched;
    for (int f = 0; f < 2; ++f) {
        probe.frame[f] = game.fighters[f].frame;
        probe.x[f] = game.fighters[f].x;
        probe.y[f] = game.fighters[f].y;
    }
    return touched;
}

void BeginReadoutFrame(TrainingReadout &readout, const GameState &state)
{
    readout.probe = CollisionProbe {};
    for (int f = 0; f < 2; ++f) {
        readout.stepState[f] = -1;
        readout.healthBefore[f] = state.fighters[f].health;
    }
}

namespace {

bool IsAttack(int32_t state) { return state == Attack1 || state == Attack2; }

// An attack is followed from the frame it is entered (its first sprite drawn) until the fighter
// leaves it: back to standing after its last frame, or hit.
void WatchAttack(TrainingReadout &readout, const GameState &state, int f)
{
    const Fighter &fighter = state.fighters[f];
    const int32_t stepped = readout.stepState[f];
    const int32_t n = readout.frameNumber;
    MoveWatch &watch = readout.watch[f];
    const bool attackStep = IsAttack(stepped);
    if (attackStep && fighter.state == stepped && fighter.frameIndex == 1) {
        watch = MoveWatch {};
        watch.watching = true;
        watch.move = stepped;
        watch.startFrame = n;
        readout.waitingForOther[f] = false;
    }
    if (!watch.watching || !attackStep)
        return;
    ++watch.frames;
    if (readout.probe.tested && readout.probe.striker == f) {
        if (watch.firstActive == 0)
            watch.firstActive = watch.frames;
        ++watch.active;
        watch.landed = watch.landed || readout.probe.touched;
    }
    if (fighter.state == watch.move)
        return;
    watch.watching = false;
    MoveFrames &move = readout.lastMove[f];
    move = MoveFrames {};
    move.move = watch.move;
    move.startUp = watch.firstActive != 0 ? watch.firstActive - 1 : watch.frames;
    move.active = watch.active;
    move.recovery = watch.frames - move.startUp - move.active;
    move.landed = watch.landed;
    move.interrupted = IsBusy(fighter.state);
    if (!move.interrupted) {
        watch.freeAt = n + 1;
        readout.waitingForOther[f] = true;
    }
}

} // namespace

void EndReadoutFrame(TrainingReadout &readout, const GameState &state, const uint8_t (&buttons)[2])
{
    const int32_t n = ++readout.frameNumber;
    for (int f = 0; f < 2; ++f) {
        readout.inputs[f].Note(buttons[f]);
        const int32_t lost = readout.healthBefore[f] - state.fighters[f].health;
        if (lost > 0)
            readout.lastDamage[f] = lost;
        WatchAttack(readout, state, f);
    }
    // A fighter whose keys will be read on the next frame is free from then on.
    for (int f = 0; f < 2; ++f) {
        if (IsBusy(state.fighters[f].state))
            readout.freeSince[f] = 0;
        else if (readout.freeSince[f] == 0)
            readout.freeSince[f] = n + 1;
    }
    // The advantage: when the other could act, against when the attacker could. An other that was
    // free all along could act from the attack's first frame.
    for (int f = 0; f < 2; ++f) {
        const int32_t other = readout.freeSince[1 - f];
        if (!readout.waitingForOther[f] || other == 0)
            continue;
        const MoveWatch &watch = readout.watch[f];
        MoveFrames &move = readout.lastMove[f];
        move.advantage = std::max(other, watch.startFrame) - watch.freeAt;
        move.advantageKnown = true;
        readout.waitingForOther[f] = false;
    }
}

} // namespace tarn
