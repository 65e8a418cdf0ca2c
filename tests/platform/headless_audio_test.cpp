// headless_audio_test.cpp -- the virtual-time audio device waits for refills and keeps what it played
#include "platform/headless/headless_audio.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <thread>

namespace tarn {
namespace {

// 1000 frames a second of 8-bit mono: one byte a millisecond, halves of 16 bytes.
struct AudioFixture : ::testing::Test {
    static constexpr uint32_t kHalf = 16;
    HeadlessPlatform platform;
    HeadlessAudioDevice &device = *platform.audio;
    ManualResetEvent event;
    const uint32_t offsets[2] = { 0, kHalf };

    void SetUp() override
    {
        platform.clock.msPerRead = 1;
        ASSERT_TRUE(device.Open());
        ASSERT_TRUE(device.SetFormat({ 1000, 1, 8 }));
        ASSERT_TRUE(device.CreateLoopingBuffer(2 * kHalf, offsets, event));
    }
};

// A stand-in for the streaming thread: on every wake-up it fills the half that is not playing
// with the number of the refill.
TEST_F(AudioFixture, EveryHalfPlayedIsTheRefillThatPrecededIt)
{
    std::atomic<bool> stop { false };
    std::thread streaming([&] {
        for (uint8_t refill = 1; !stop.load(); ++refill) {
            event.Wait();
            if (stop.load())
                break;
            const uint32_t playing = device.PlayCursor() >= kHalf ? 1 : 0;
            uint8_t *half = device.Lock((1 - playing) * kHalf, kHalf);
            ASSERT_NE(half, nullptr);
            std::fill(half, half + kHalf, refill);
            device.Unlock((1 - playing) * kHalf, kHalf);
            event.Reset();
        }
    });
    ASSERT_TRUE(device.Play());
    while (platform.clock.Peek() < 5 * kHalf)
        platform.clock.NowMs();
    device.Stop();
    stop = true;
    event.Set();
    streaming.join();

    const std::vector<uint8_t> played = device.Played();
    ASSERT_EQ(played.size(), 5 * kHalf);
    // Half 0 plays its start-up silence, then each half carries the refill made while the other
    // one played.
    for (uint32_t block = 0; block < 5; ++block)
        EXPECT_EQ(played[block * kHalf], block == 0 ? 128 : block) << "block " << block;
}

TEST_F(AudioFixture, NothingPlaysBeforePlayAndTimeWaitsForEachRefill)
{
    platform.clock.SleepMs(100);
    EXPECT_TRUE(device.Played().empty());
    ASSERT_TRUE(device.Play());
    EXPECT_TRUE(event.IsSet()); // offset 0 is reached as play starts
    std::atomic<bool> passed { false };
    std::thread game([&] {
        platform.clock.SleepMs(kHalf);
        passed = true;
    });
    // Time stops at the boundary until the refill asked for at play start is over (the refilling
    // thread's last step is the reset of the event), and again until the refill asked for at the
    // boundary itself is over.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    event.Reset();
    while (!event.IsSet())
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(passed.load());
    EXPECT_EQ(device.Played().size(), kHalf);
    EXPECT_EQ(device.PlayCursor(), kHalf);
    event.Reset();
    game.join();
    EXPECT_TRUE(passed.load());
}

TEST_F(AudioFixture, WavFileHoldsThePlayedBytes)
{
    std::atomic<bool> stop { false };
    std::thread refills([&] {
        while (!stop.load()) {
            if (event.IsSet())
                event.Reset();
            std::this_thread::yield();
        }
    });
    ASSERT_TRUE(device.Play());
    platform.clock.SleepMs(kHalf);
    stop = true;
    refills.join();
    const std::string path = ::testing::TempDir() + "tarn_audio.wav";
    std::string error;
    ASSERT_TRUE(device.WriteWav(path, error)) << error;
    std::ifstream file(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 44 + kHalf);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(bytes[22], 1); // channels
    EXPECT_EQ(bytes[24] | bytes[25] << 8, 1000); // rate
    EXPECT_EQ(bytes[34], 8); // bits
    EXPECT_EQ(bytes[40], kHalf);
    std::remove(path.c_str());
}

} // namespace
} // namespace tarn
