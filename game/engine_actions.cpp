// engine_actions.cpp -- drawing, effects and the collision test behind the rules
#include "game/engine_actions.h"

#include "engine/music/sound_calls.h"
#include "engine/render/sprite_collision.h"
#include "engine/render/sprite_draw.h"

namespace tarn {

// The test is handed both banks and both fighters' stored `frame` and position, fighter 1's first,
// and any nonzero answer counts as a touch. The stored frame is set by the idle, walk, crouch,
// jump and attack steps; the hit and knock-out steps leave it as it was.
bool CollisionActions::FightersTouch(const GameState &state)
{
    const Fighter &one = state.fighters[0], &two = state.fighters[1];
    return FramesCollide(display, banks[0], static_cast<uint32_t>(one.frame), one.x, one.y,
               static_cast<uint32_t>(two.frame), two.x, two.y, banks[1], 0, 0, 0, 0)
        != 0;
}

void EngineActions::DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y)
{
    // Each fighter draws from its own bank, and the sprite is recorded only when a `lastSprites`
    // buffer was given.
    DrawFrame(display, banks[fighter], static_cast<uint32_t>(sprite), x, y, 0);
    // The scene is drawn with fighter 1's bank too, but is no fighter's pose.
    if (lastSprites && sprite != kBackgroundSprite)
        lastSprites[fighter] = sprite;
}

void EngineActions::DrawHeldScene(const GameState &state)
{
    DrawFrame(display, banks[0], kBackgroundSprite, state.scrollX, 0, 0);
    for (int f = 0; f < 2; ++f) {
        const Fighter &fighter = state.fighters[f];
        // Without a `lastSprites` buffer the held picture falls back on the frame stored in the
        // fighter.
        const int32_t sprite = lastSprites ? lastSprites[f] : fighter.frame;
        DrawFrame(display, banks[f], static_cast<uint32_t>(sprite), fighter.x, fighter.y, 0);
    }
}

void EngineActions::PlayEffect(int32_t effect, int32_t panning)
{
    // Panning stays within 0..256 at every call in the rules, so the narrowing cast keeps it
    // unchanged.
    PlaySoundEffect(sound, sfxBank, effect, static_cast<uint16_t>(panning), effectsVolume);
}

} // namespace tarn
