// mixer_threads_test.cpp -- effect voices handed from the game thread to the mixing thread
// without the sound mutex
#include "engine/sound/mixer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {
namespace {

// One thread starts short effects (1..64 frames, each opening with a sentinel sample of 100
// followed by 1s) as fast as voices come free; the other mixes blocks of 128 frames under the
// sound mutex. Every effect is mixed from the start of some block and ends within it, so frame 0
// of a block holds one sentinel per voice started there and nothing else: a voice that began
// anywhere but at its sentinel (a fresh start overwritten by the mixer's late write-back of the
// voice that ended before) shows up as a remainder, or as a sentinel missing from the count.
TEST(MixerThreads, EveryEffectStartsAtItsSentinel)
{
    constexpr int kEffects = 64;
    constexpr int kWantedPlays = 3000;
    constexpr int kMaxAttempts = 2000000;
    constexpr int32_t kSentinel = 100 * 1024 * 32; // v × factor at centre pan, full volume
    constexpr int32_t kBody = 1 * 1024 * 32;

    std::vector<std::vector<int8_t>> data(kEffects);
    std::vector<SampleRecord> effects(kEffects);
    for (int i = 0; i < kEffects; ++i) {
        // i + 1 frames: the last sample only follows the one before it.
        data[i].assign(i + 2, 1);
        data[i][0] = 100;
        effects[i].length = static_cast<uint32_t>(data[i].size());
        effects[i].rate = 44100; // one sample per frame
        effects[i].data = data[i].data();
    }

    std::vector<uint8_t> out(512);
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, 32, out.data(), 512);
    std::mutex soundMutex;
    std::atomic<bool> gameDone { false };
    int plays = 0;
    int64_t sentinels = 0;
    int badBlocks = 0;

    const auto mixOneBlock = [&] {
        std::lock_guard<std::mutex> lock(soundMutex);
        mixer.MixBlock();
        const int32_t first = mixer.MixBuffer()[0];
        sentinels += first / kSentinel;
        if (first % kSentinel != 0 || mixer.MixBuffer()[1] != first) {
            ++badBlocks;
        }
        for (uint32_t frame = 1; frame < mixer.BlockFrames(); ++frame) {
            const int32_t entry = mixer.MixBuffer()[2 * frame];
            if (entry % kBody != 0 || entry / kBody > 32) {
                ++badBlocks;
            }
        }
    };

    std::thread game([&] {
        for (int attempt = 0; attempt < kMaxAttempts && plays < kWantedPlays; ++attempt) {
            if (mixer.PlaySample(&effects[attempt % kEffects], 128, 64) >= 0) {
                ++plays;
            } else {
                std::this_thread::yield();
            }
        }
        gameDone = true;
    });
    while (!gameDone) {
        mixOneBlock();
    }
    game.join();
    // The last effects end within a block of their start.
    mixOneBlock();
    mixOneBlock();

    EXPECT_GT(plays, 0);
    EXPECT_EQ(badBlocks, 0);
    EXPECT_EQ(sentinels, plays);
    for (int i = 0; i < 32; ++i) {
        EXPECT_EQ(mixer.VoiceAt(i).flags.load() & VOICE_ACTIVE, 0u) << "voice " << i;
    }
}

} // namespace
} // namespace tarn
