// fighter.h -- the two fighters, their states and frame lists, and the rules of the match
#pragma once

#include "game/key_input.h"
#include "platform/keyboard.h"

#include <cstdint>
#include <span>

namespace tarn {

enum FighterState : int32_t {
    Idle = 0,
    Walk = 1,
    Crouch = 2,
    Jump = 3,
    Attack1 = 4,
    Attack2 = 5,
    Hit2 = 6,
    Hit1 = 7,
    KnockedOut = 666,
};

struct Fighter {
    int32_t x = 0;
    int32_t y = 80;
    int32_t state = Idle;
    int32_t frameIndex = 0;
    int32_t frame = 0; // sprite last drawn in states 0..5; the collision test uses it
    int32_t jumpDirection = 0; // 0 straight up, 1 right, 2 left
    int32_t health = 200;
};

// The state of one match. Fighter 1 is the left one and draws with the first bank.
struct GameState {
    int32_t scrollX = -200;
    int32_t inputEnabled = 0;
    Fighter fighters[2];

    GameState() { fighters[1].x = 230; }
};

constexpr int32_t kGroundY = 80;
constexpr int32_t kBackgroundSprite = 24;
constexpr int32_t kHealthPerHit = 5;
constexpr int32_t kEffectAttack1 = 1;
constexpr int32_t kEffectAttack2 = 2;
constexpr int32_t kEffectKnockOut = 3;
constexpr int32_t kPanLeft = 0;
constexpr int32_t kPanRight = 256;

// What the rules ask of the engine while a fighter takes its step.
class MatchActions {
public:
    virtual ~MatchActions() = default;
    // Draws sprite `sprite` of fighter `fighter`'s bank at (x, y) with effect 0.
    virtual void DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y) = 0;
    // Plays sound effect `effect` at `panning` (0 left .. 256 right), volume 64.
    virtual void PlayEffect(int32_t effect, int32_t panning) = 0;
    // True when the two fighters' last drawn frames touch.
    virtual bool FightersTouch(const GameState &state) = 0;
    // Draws the scene and both fighters as they last stood, for a picture held after they stopped
    // moving (the end of a round); nothing where frames are not drawn.
    virtual void DrawHeldScene(const GameState &) { }
};

// Keys of one fighter, as scan codes.
struct FighterKeys {
    uint32_t right, left, crouch, jump, attack1, attack2;
};
constexpr FighterKeys kFighterKeys[2] = {
    { kDikNumpad6, kDikNumpad4, kDikNumpad2, kDikNumpad8, kDikInsert, kDikDelete },
    { kDikD, kDikA, kDikS, kDikW, kDikTab, kDikCapital },
};

// The sprites a fighter in `state` draws, one per frame, ending in -1; empty for states drawn
// otherwise (crouch, the two hit states).
std::span<const int32_t> StateFrames(int32_t state);

// States in which a fighter's keys are not looked at.
bool IsBusy(int32_t state);

// The input steps of fighter `f` with its keys in `table` (kFighterKeys[f] when not given); later
// steps win over earlier ones.
void HandleInput(GameState &game, int f, const KeyInput &keys);
void HandleInput(GameState &game, int f, const KeyInput &keys, const FighterKeys &table);

// The state step of fighter `f`: moves, draws, strikes and advances its frame. True when the
// match ends with it (the end of the knock-out).
bool StepFighter(GameState &game, int f, const KeyInput &keys, MatchActions &actions);
bool StepFighter(GameState &game, int f, const KeyInput &keys, MatchActions &actions, const FighterKeys &table);

// Moves fighter `f` by `d` pixels (right when positive), or scrolls the background and carries the
// other fighter when `f` stands in the edge zone; refused towards the other fighter at a gap of
// 20 pixels or less.
void MoveFighter(GameState &game, int f, int32_t d);

} // namespace tarn
