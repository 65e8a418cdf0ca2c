// engine_actions.h -- what the rules' requests do: drawn and sounded frames, and replayed ones
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "engine/music/sfx_bank.h"
#include "engine/sound/sound_system.h"
#include "game/fighter.h"

namespace tarn {

// The collision answer alone: collisions are asked of fighter 1's bank, fighter 1's frame first,
// whoever strikes. The test reads the banks' frames, never the screen, so a frame replayed
// without drawing gets the same answer as a drawn one.
class CollisionActions : public MatchActions {
public:
    CollisionActions(DisplayState &display, const SpriteBank (&banks)[2])
        : display(display)
        , banks(banks)
    {
    }
    // Replayed frames draw nothing and play nothing.
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const GameState &state) override;

protected:
    DisplayState &display;
    const SpriteBank (&banks)[2];
};

// The engine behind the rules on a shown frame: each fighter draws with its own bank, effects
// play at `effectsVolume` (64 in the classic match), and collisions are answered as above.
class EngineActions final : public CollisionActions {
public:
    // `lastSprites`, when given, keeps the sprite each fighter drew last, so that a picture can be
    // held after the match has stopped moving.
    EngineActions(DisplayState &display, const SpriteBank (&banks)[2], SoundSystem &sound, SfxBank *sfxBank,
        int16_t effectsVolume = 64, int32_t *lastSprites = nullptr)
        : CollisionActions(display, banks)
        , sound(sound)
        , sfxBank(sfxBank)
        , effectsVolume(effectsVolume)
        , lastSprites(lastSprites)
    {
    }
    void DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y) override;
    void PlayEffect(int32_t effect, int32_t panning) override;
    void DrawHeldScene(const GameState &state) override;

private:
    SoundSystem &sound;
    SfxBank *sfxBank;
    int16_t effectsVolume;
    int32_t *lastSprites;
};

} // namespace tarn
