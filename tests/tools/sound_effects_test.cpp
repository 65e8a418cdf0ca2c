// sound_effects_test.cpp -- the effects the game plays are short and loud; effect 0 is silent
#include "tools/assetgen/sound_effects.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tarn::assetgen {
namespace {

// Effects must fall within the duration limits, peak above 16000 out of 32767, and end at less
// than 3000 over their last rate/100 samples (441 samples at 44100 Hz).
TEST(SoundEffects, StrikesAndKnockOutAreShortAndPunchyEffectZeroIsSilent)
{
    const std::vector<SoundEffect> effects = SynthesiseSoundEffects();
    ASSERT_EQ(effects.size(), size_t { kEffectCount });
    for (int16_t v : effects[kSilentEffect].samples)
        EXPECT_EQ(v, 0);
    // The silent effect still holds samples, all of them zero, rather than being empty.
    EXPECT_FALSE(effects[kSilentEffect].samples.empty());
    for (int number :
        { kPunchEffect, kKickEffect, kKnockOutEffect, kMenuMoveEffect, kMenuChooseEffect, kMenuBackEffect }) {
        const SoundEffect &effect = effects[static_cast<size_t>(number)];
        EXPECT_TRUE(effect.rate == 22050 || effect.rate == 44100) << number;
        const double seconds = static_cast<double>(effect.samples.size()) / effect.rate;
        // Menu effects, numbered from kMenuMoveEffect on, need more than 0.05 s, and the others
        // more than 0.1 s. At 22050 Hz, 0.1 s is 2205 samples. Only the knock-out effect may last
        // up to 1.5 s.
        EXPECT_GT(seconds, number >= kMenuMoveEffect ? 0.05 : 0.1) << number;
        EXPECT_LT(seconds, number == kKnockOutEffect ? 1.5 : 0.5) << number;
        int peak = 0;
        for (int16_t v : effect.samples)
            peak = std::max(peak, std::abs(int { v }));
        EXPECT_GT(peak, 16000) << number;
        // it dies away: the last hundredth of a second is quiet
        for (size_t i = effect.samples.size() - effect.rate / 100; i < effect.samples.size(); ++i)
            ASSERT_LT(std::abs(int { effect.samples[i] }), 3000) << number;
    }
    // Synthesis is repeatable: a second call gives the punch the same samples.
    EXPECT_EQ(SynthesiseSoundEffects()[kPunchEffect].samples, effects[kPunchEffect].samples);
}

} // namespace
} // namespace tarn::assetgen
