// engine_actions.h -- the engine behind the rules of the match: the game's banks, display and sound
#pragma once

#include "engine/music/sound_calls.h"
#include "game/fighter.h"
#include "game/game.h"

namespace tarn {

// Each fighter draws with its own bank; collisions are asked of fighter 1's bank, fighter 1's
// frame first, whoever strikes. The sprite each fighter drew last is kept, so a picture can be
// held after the match has stopped moving.
class EngineActions final : public MatchActions {
public:
    static constexpr int16_t kEffectVolume = 64;

    explicit EngineActions(Game &game)
        : game(game)
    {
    }
    void DrawSprite(int fighter, int32_t sprite, int32_t x, int32_t y) override
    {
        game.banks[fighter].DrawFrame(game.display, static_cast<uint32_t>(sprite), x, y, 0);
        game.lastSprites[fighter] = sprite;
    }
    void PlayEffect(int32_t effect, int32_t panning) override
    {
        PlaySoundEffect(game.sound, game.sfxBank.get(), effect, static_cast<uint16_t>(panning), kEffectVolume);
    }
    bool FightersTouch(const GameState &state) override
    {
        const Fighter &one = state.fighters[0], &two = state.fighters[1];
        return game.banks[0].Collides(game.display, static_cast<uint32_t>(one.frame), one.x, one.y,
                   static_cast<uint32_t>(two.frame), two.x, two.y, game.banks[1], 0, 0, 0, 0)
            != 0;
    }

private:
    Game &game;
};

} // namespace tarn
