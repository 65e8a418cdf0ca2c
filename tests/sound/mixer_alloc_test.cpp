// mixer_alloc_test.cpp -- MixBlock allocates nothing: this test binary counts every allocation
#include "engine/sound/mixer.h"

#include "tests/sound/allocation_counter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

namespace tarn {
namespace {

void Tick(Mixer &) { }

TEST(MixerAllocations, MixBlockAllocatesNothing)
{
    if (!test::CountsAllocations()) {
        GTEST_SKIP() << "allocations are counted only without a sanitizer";
    }
    std::vector<int8_t> data(4096, 3);
    XmInstrument instrument;
    XmSample sample;
    sample.length = 4000;
    sample.type = LOOP_FORWARD;
    sample.loopLast = 1999;
    sample.data = std::make_unique<uint8_t[]>(4002);
    XmModule module;
    module.channelCount = 8;
    module.channels = std::make_unique<XmChannel[]>(8);
    module.tickSamples = 1764;
    for (uint32_t c = 0; c < 8; ++c) {
        XmChannel &channel = module.channels[c];
        channel.flags = VOICE_ACTIVE;
        channel.instrument = &instrument;
        channel.sample = &sample;
        channel.loopStart = 1000;
        channel.loopEnd = 3000; // exclusive
        channel.period = 428 + 10 * int32_t(c);
        channel.volume = 64;
        channel.fadeVolume = 65536;
        channel.envVolume = 64;
        channel.envPan = 32;
        channel.pan = int16_t(c * 32);
    }
    std::vector<uint8_t> out(11024);
    const long beforeConstruction = test::AllocationCount();
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, 32, out.data(), 11024);
    ASSERT_GT(test::AllocationCount(), beforeConstruction); // the count sees the mixer's arrays
    mixer.players[0] = &module;
    mixer.playerTicks[0] = &Tick;
    SampleRecord effect;
    effect.data = data.data();
    effect.length = 4096;
    effect.loopLength = 2048;
    effect.rate = 22050;
    effect.format = LOOP_PINGPONG;
    for (int i = 0; i < 32; ++i) {
        mixer.PlaySample(&effect, uint16_t(i * 8), 64);
    }

    const long before = test::AllocationCount();
    for (int block = 0; block < 4; ++block) {
        mixer.MixBlock();
    }
    EXPECT_EQ(test::AllocationCount(), before);
}

} // namespace
} // namespace tarn
