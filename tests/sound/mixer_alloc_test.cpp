// mixer_alloc_test.cpp -- MixBlock allocates nothing: this test binary counts every allocation
#include "engine/sound/mixer.h"

#include "tests/sound/allocation_counter.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace tarn {
namespace {

// Eight looping channels, as a music player describes them, ticking every 1764 samples.
struct BusyClient : MixerClient {
    // Zero-filled by make_unique; 4002 bytes leaves room past the stated length of 4000.
    std::unique_ptr<uint8_t[]> sample = std::make_unique<uint8_t[]>(4002);
    // Each channel's position is carried between blocks: DescribeChannel hands it out and
    // ChannelMixed stores it back.
    std::array<uint32_t, 8> positions {};

    uint32_t Tick() override { return 1764; }
    uint32_t BeginSegment(bool) override { return 8; }
    bool DescribeChannel(uint32_t c, ChannelMix &mix) override
    {
        mix.flags = VOICE_ACTIVE;
        mix.hasSample = true;
        mix.data = sample.get();
        mix.format = LOOP_FORWARD;
        mix.length = 4000;
        mix.loopStart = 1000;
        mix.loopEnd = 3000; // exclusive
        mix.posInt = positions[c];
        // Rates differ per channel, from 33452 for channel 0 down to 29952 for channel 7.
        mix.rate = 33452 - 500 * c;
        mix.level = 65536;
        // Pans spread from 0 for channel 0 to 224 for channel 7.
        mix.pan = c * 32;
        return true;
    }
    void ChannelMixed(uint32_t c, const ChannelMix &mix) override { positions[c] = mix.posInt; }
};

TEST(MixerAllocations, MixBlockAllocatesNothing)
{
    // Without a counting operator new the count never moves, so the check below would pass for
    // nothing.
    if (!test::CountsAllocations()) {
        GTEST_SKIP() << "allocations are counted only without a sanitizer";
    }
    std::vector<int8_t> data(4096, 3);
    BusyClient client;
    std::vector<uint8_t> out(11024);
    const long beforeConstruction = test::AllocationCount();
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, 32, out.data(), 11024);
    // Proves the counter sees this mixer's own allocations before relying on it to see none.
    ASSERT_GT(test::AllocationCount(), beforeConstruction); // the count sees the mixer's arrays
    mixer.Attach(client);
    SampleRecord effect;
    effect.data = data.data();
    effect.length = 4096;
    effect.loopLength = 2048;
    effect.rate = 22050;
    effect.format = LOOP_PINGPONG;
    // All 32 effects start before the baseline, so whatever PlaySample allocates is not held
    // against MixBlock.
    for (int i = 0; i < 32; ++i) {
        mixer.PlaySample(&effect, uint16_t(i * 8), 64);
    }

    // Only allocations made inside the four MixBlock calls change the count from here.
    const long before = test::AllocationCount();
    for (int block = 0; block < 4; ++block) {
        mixer.MixBlock();
    }
    EXPECT_EQ(test::AllocationCount(), before);
}

} // namespace
} // namespace tarn
