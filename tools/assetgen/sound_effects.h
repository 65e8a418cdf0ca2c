// sound_effects.h -- the game's effects, synthesised: strikes and the knock-out
#pragma once

#include <cstdint>
#include <vector>

namespace tarn::assetgen {

constexpr uint32_t kEffectRate = 22050;

// Numbers the game plays: 1 with the first attack, 2 with the second, 3 at a knock-out. 0 is
// never played; it is a few samples of silence so that the bank has no hole. The menus' sounds come
// after the match's, so that those keep their numbers: 4 moves, 5 chooses, 6 goes back.
enum EffectNumber {
    kSilentEffect,
    kPunchEffect,
    kKickEffect,
    kKnockOutEffect,
    kMenuMoveEffect,
    kMenuChooseEffect,
    kMenuBackEffect,
    kEffectCount
};

// One effect: signed 16-bit mono samples at kEffectRate, played once (no loop).
struct SoundEffect {
    uint32_t rate = kEffectRate;
    std::vector<int16_t> samples;
};

// The effects by number, kEffectCount of them.
std::vector<SoundEffect> SynthesiseSoundEffects();

} // namespace tarn::assetgen
