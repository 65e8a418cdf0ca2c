// sound_effects.cpp -- noise whooshes, falling thumps and a long knock-out boom
#include "tools/assetgen/sound_effects.h"

#include "tools/assetgen/geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tarn::assetgen {

namespace {

// The effects' peak: the whole 16-bit range, less a little for the rounding of the saturation.
constexpr float kEffectPeak = 32600;

// A strike: a short whoosh of filtered noise, then a thump whose pitch falls from `high` to
// `low` Hz. `whoosh` and `length` in seconds; `seed` varies the noise.
SoundEffect Strike(float whoosh, float length, float high, float low, uint32_t seed)
{
    SoundEffect effect;
    const int count = static_cast<int>(length * kEffectRate);
    float smooth = 0, phase = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        // the whoosh rises and fades before the impact; its filter opens as it goes
        const float n = Hash01(i, 0, seed) * 2 - 1;
        smooth += (n - smooth) * (0.05f + 0.4f * std::min(1.0f, t / whoosh));
        const float air = t < whoosh ? smooth * std::sin(kPi * t / whoosh) * 0.6f : 0;
        // the impact: a falling sine with a burst of noise at its start
        const float s = std::max(0.0f, t - whoosh * 0.8f);
        phase += 2 * kPi * (low + (high - low) * std::exp(-s * 25)) / kEffectRate;
        const float body = t >= whoosh * 0.8f ? std::sin(phase) * std::exp(-s * 14) : 0;
        const float crack = t >= whoosh * 0.8f ? n * std::exp(-s * 60) * 0.7f : 0;
        const float v = std::tanh((air + body + crack) * 1.6f);
        effect.samples.push_back(static_cast<int16_t>(std::lround(v * kEffectPeak)));
    }
    return effect;
}

// The knock-out: a deep boom under a tone that slides down an octave and a half, wavering.
SoundEffect KnockOut()
{
    SoundEffect effect;
    const int count = static_cast<int>(1.1f * kEffectRate);
    float boom = 0, tone = 0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / kEffectRate;
        boom += 2 * kPi * (40 + 80 * std::exp(-t * 12)) / kEffectRate;
        tone += 2 * kPi * 440 * std::exp2(-t * 1.6f) * (1 + 0.03f * std::sin(2 * kPi * 7 * t)) / kEffectRate;
        const float n = Hash01(i, 3, 41) * 2 - 1;
        const float v = std::sin(boom) * std::exp(-t * 4)
            + 0.45f * (std::sin(tone) + 0.3f * std::sin(3 * tone)) * std::min(1.0f, t * 20) * std::exp(-t * 2.2f)
            + n * std::exp(-t * 30) * 0.5f;
        effect.samples.push_back(static_cast<int16_t>(std::lround(std::tanh(v * 1.3f) * kEffectPeak)));
    }
    return effect;
}

// A menu's tick: square-ish tones, one after the other (`notes` in Hz, each `step` seconds),
// each fading fast, so that moving through a list sounds like a small click with a pitch.
SoundEffect Blips(std::initializer_list<float> notes, float step)
{
    SoundEffect effect;
    const int perNote = static_cast<int>(step * kEffectRate);
    for (float frequency : notes) {
        float phase = 0;
        for (int i = 0; i < perNote; ++i) {
            const float t = static_cast<float>(i) / kEffectRate;
            phase += 2 * kPi * frequency / kEffectRate;
            const float v = std::tanh(std::sin(phase) * 3) * std::exp(-t * 40) * std::min(1.0f, t * 2000);
            effect.samples.push_back(static_cast<int16_t>(std::lround(v * kEffectPeak * 0.8f)));
        }
    }
    return effect;
}

} // namespace

std::vector<SoundEffect> SynthesiseSoundEffects()
{
    std::vector<SoundEffect> effects(kEffectCount);
    effects[kSilentEffect].samples.assign(32, 0);
    effects[kPunchEffect] = Strike(0.07f, 0.28f, 190, 70, 11);
    effects[kKickEffect] = Strike(0.12f, 0.32f, 140, 48, 12);
    effects[kKnockOutEffect] = KnockOut();
    effects[kMenuMoveEffect] = Blips({ 880 }, 0.12f);
    effects[kMenuChooseEffect] = Blips({ 660, 990 }, 0.11f);
    effects[kMenuBackEffect] = Blips({ 660, 440 }, 0.11f);
    return effects;
}

} // namespace tarn::assetgen
