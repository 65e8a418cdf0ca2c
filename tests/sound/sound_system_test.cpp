// sound_system_test.cpp -- opening the sound output, the streaming thread's refills and stopping it
#include "engine/sound/sound_system.h"

#include "platform/headless/headless_audio.h"

#include "tests/sound/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace tarn {
namespace {

constexpr uint8_t kGarbage = 0x5A;

// Forwards to the headless device and lets a test watch and steer it: the calls in order,
// garbage written into every locked region (so that only what the mixer writes survives), a
// fixed play cursor, failures, and a gate that can hold the streaming thread inside a refill.
class ProbeDevice final : public AudioDevice {
public:
    explicit ProbeDevice(HeadlessAudioDevice &inner)
        : inner(inner)
    {
    }

    bool Open() override { return Log("open"), inner.Open(); }
    bool SupportsStereo() override { return inner.SupportsStereo(); }
    bool Supports16Bit() override { return inner.Supports16Bit(); }
    bool SetFormat(const AudioFormat &format) override { return inner.SetFormat(format); }
    AudioFormat GetFormat() override { return inner.GetFormat(); }
    bool CreateLoopingBuffer(uint32_t bytes, std::span<const uint32_t> offsets, ManualResetEvent &event) override
    {
        return !failBuffer && inner.CreateLoopingBuffer(bytes, offsets, event);
    }
    uint8_t *Lock(uint32_t offset, uint32_t bytes) override
    {
        Log("lock " + std::to_string(offset) + " " + std::to_string(bytes));
        uint8_t *region = failLock ? nullptr : inner.Lock(offset, bytes);
        if (region)
            std::memset(region, kGarbage, bytes);
        std::unique_lock lock(gateMutex);
        if (holdNextLock) {
            holdNextLock = false;
            held = true;
            gateChanged.notify_all();
            gateChanged.wait(lock, [this] { return !held; });
        }
        return region;
    }
    void Unlock(uint32_t offset, uint32_t bytes) override
    {
        Log("unlock " + std::to_string(offset) + " " + std::to_string(bytes));
        inner.Unlock(offset, bytes);
    }
    bool Play() override { return Log("play"), !failPlay && inner.Play(); }
    uint32_t PlayCursor() override { return cursor >= 0 ? uint32_t(cursor) : inner.PlayCursor(); }
    void Stop() override
    {
        Log("stop");
        inner.Stop();
    }
    void Close() override
    {
        Log("close");
        inner.Close();
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard lock(logMutex);
        return calls;
    }
    // The next Lock waits inside until Release.
    void HoldNextLock()
    {
        std::lock_guard lock(gateMutex);
        holdNextLock = true;
    }
    void WaitUntilHeld()
    {
        std::unique_lock lock(gateMutex);
        gateChanged.wait(lock, [this] { return held; });
    }
    void Release()
    {
        std::lock_guard lock(gateMutex);
        held = false;
        gateChanged.notify_all();
    }

    std::atomic<bool> failBuffer { false };
    std::atomic<bool> failLock { false };
    std::atomic<bool> failPlay { false };
    std::atomic<int64_t> cursor { -1 }; // -1: the device's own

private:
    void Log(std::string call)
    {
        std::lock_guard lock(logMutex);
        calls.push_back(std::move(call));
    }

    HeadlessAudioDevice &inner;
    std::mutex logMutex;
    std::vector<std::string> calls;
    std::mutex gateMutex;
    std::condition_variable gateChanged;
    bool holdNextLock = false;
    bool held = false;
};

struct SoundFixture : ::testing::Test {
    HeadlessPlatform platform;
    HeadlessAudioDevice &inner = *platform.audio;
    ProbeDevice device { inner };
    SoundSystem sound; // last: stopped and shut down while the device still exists

    void UseFormat(bool stereo, bool sixteenBit)
    {
        inner.stereo = stereo;
        inner.sixteenBit = sixteenBit;
    }
    uint64_t Refills()
    {
        std::lock_guard lock(sound.mutex);
        return sound.refills;
    }
    // Moves virtual time on until the device has asked for `count` refills in all, and waits
    // until the streaming thread has done them.
    void PlayUntilRefill(uint64_t count)
    {
        while (Refills() < count) {
            const uint64_t asked = inner.Played().size() / sound.blockBytes + 1;
            if (asked >= count) {
                sound.event->WaitForResets(count, [] { return false; });
                continue;
            }
            platform.clock.SleepMs(1);
        }
    }
};

TEST(SoundBlockBytes, IsOneSixteenthSecondInWholeFourByteUnits)
{
    EXPECT_EQ(SoundBlockBytes(44100, 1, 16), 11024u);
    EXPECT_EQ(SoundBlockBytes(44100, 0, 16), 5512u);
    EXPECT_EQ(SoundBlockBytes(22050, 1, 8), 2756u);
    EXPECT_EQ(SoundBlockBytes(22050, 0, 8), 1376u);
    EXPECT_EQ(SoundBlockBytes(48000, 1, 16), 12000u);
    EXPECT_EQ(SoundBlockBytes(50, 0, 8), 4u); // never below one 4-byte unit
}

TEST_F(SoundFixture, FormatAndBlockFollowTheDeviceCapabilities)
{
    struct Case {
        bool stereo, sixteenBit;
        uint32_t rate, bits, channels, blockBytes, mixerFlags;
    };
    const Case cases[] = {
        { true, true, 44100, 16, 2, 11024, MIXER_16BIT | MIXER_STEREO },
        { false, true, 44100, 16, 1, 5512, MIXER_16BIT },
        { true, false, 22050, 8, 2, 2756, MIXER_STEREO },
        { false, false, 22050, 8, 1, 1376, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "stereo " << c.stereo << ", 16-bit " << c.sixteenBit);
        HeadlessPlatform platform;
        platform.audio->stereo = c.stereo;
        platform.audio->sixteenBit = c.sixteenBit;
        SoundSystem sound;
        ASSERT_EQ(SoundInit(sound, *platform.audio, platform.system), 1);
        EXPECT_EQ(sound.initialised, 1);
        EXPECT_EQ(sound.format.sampleRate, c.rate);
        EXPECT_EQ(sound.format.bitsPerSample, c.bits);
        EXPECT_EQ(sound.format.channels, c.channels);
        EXPECT_EQ(sound.blockBytes, c.blockBytes);
        EXPECT_EQ(sound.notifyPositions[1], c.blockBytes);
        EXPECT_EQ(sound.mixerFlags, c.mixerFlags);
        EXPECT_EQ(sound.mixer->OutputRate(), c.rate);
        // The looping buffer is exactly two blocks.
        EXPECT_NE(platform.audio->Lock(0, 2 * c.blockBytes), nullptr);
        EXPECT_EQ(platform.audio->Lock(0, 2 * c.blockBytes + 1), nullptr);
        EXPECT_TRUE(sound.refusals.empty());
        SoundStop(sound);
        SoundShutdown(sound);
    }
}

TEST_F(SoundFixture, BufferStartsAsTwoBlocksOfSilenceAndTheSecondHalfIsRefilledFirst)
{
    for (const bool sixteenBit : { false, true }) {
        SCOPED_TRACE(sixteenBit ? "16-bit" : "8-bit");
        HeadlessPlatform platform;
        platform.audio->stereo = false;
        platform.audio->sixteenBit = sixteenBit;
        ProbeDevice device(*platform.audio);
        SoundSystem sound;
        // Without play nothing refills: the buffer is as the start-up left it.
        device.failPlay = true;
        EXPECT_EQ(SoundInit(sound, device, platform.system), 0);
        EXPECT_EQ(sound.nextHalf, 1u);
        const uint32_t bytes = 2 * sound.blockBytes;
        const uint8_t *buffer = platform.audio->Lock(0, bytes);
        ASSERT_NE(buffer, nullptr);
        const uint8_t silence = sixteenBit ? 0 : 128;
        EXPECT_EQ(std::count(buffer, buffer + bytes, silence), bytes);
        EXPECT_EQ(device.Calls(),
            (std::vector<std::string> {
                "open", "stop", "lock 0 " + std::to_string(bytes), "unlock 0 " + std::to_string(bytes), "play" }));
    }

    UseFormat(false, false);
    ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
    // Play reaches offset 0 at once; that first wake-up refills the second half, and the cursor
    // still in the first half makes the first half the next one.
    const std::vector<std::string> calls = device.Calls();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.back(), "unlock 1376 1376");
    EXPECT_EQ(calls[calls.size() - 2], "lock 1376 1376");
    EXPECT_EQ(sound.nextHalf, 0u);
    PlayUntilRefill(3);
    const std::vector<uint8_t> played = inner.Played();
    ASSERT_GE(played.size(), 2u * 1376);
    EXPECT_EQ(std::count(played.begin(), played.end(), 128), played.size());
}

TEST_F(SoundFixture, PlayCursorChoosesTheHalfOfTheNextRefill)
{
    ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
    const uint32_t block = sound.blockBytes;
    const struct {
        uint32_t cursor, nextHalf;
    } cases[] = { { block, 1 }, { block - 1, 0 }, { 0, 0 }, { 2 * block - 4, 1 } };
    for (const auto &c : cases) {
        device.cursor = c.cursor;
        std::lock_guard lock(sound.mutex);
        sound.nextHalf = 1 - c.nextHalf;
        RefillNextHalf(sound);
        EXPECT_EQ(sound.nextHalf, c.nextHalf) << "cursor " << c.cursor;
    }
}

TEST_F(SoundFixture, FailedStepsLeaveWhatTheyMadeForShutdown)
{
    enum Fail { Open, Format, Buffer, Lock, Play };
    const struct {
        Fail fail;
        uint8_t initialised;
        const char *reason;
        SoundError error;
    } cases[] = {
        { Open, 0, "no audio output device", SoundError::NoDevice },
        { Format, 0, "cannot play 44100 Hz 16-bit stereo", SoundError::FormatRefused },
        { Buffer, 1, "looping buffer of 22048 bytes", SoundError::NoLoopingBuffer },
        { Lock, 0, "could not be locked", SoundError::LockFailed },
        { Play, 1, "did not start playing", SoundError::PlayFailed },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        HeadlessPlatform platform;
        ProbeDevice device(*platform.audio);
        SoundSystem sound;
        platform.audio->failOpen = c.fail == Open;
        platform.audio->failSetFormat = c.fail == Format;
        device.failBuffer = c.fail == Buffer;
        device.failLock = c.fail == Lock;
        device.failPlay = c.fail == Play;

        SoundError error = SoundError::None;
        EXPECT_EQ(SoundInit(sound, device, platform.system, &error), 0);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(sound.error, c.error);
        EXPECT_EQ(sound.initialised, c.initialised);
        ASSERT_EQ(sound.refusals.size(), 1u);
        EXPECT_NE(sound.refusals[0].find(c.reason), std::string::npos) << sound.refusals[0];
        const size_t callsAfterInit = device.Calls().size();
        SoundStop(sound);
        SoundShutdown(sound);
        if (c.initialised) {
            EXPECT_EQ(sound.initialised, 0);
            EXPECT_EQ(sound.mixer, nullptr);
            EXPECT_EQ(device.Calls().back(), "close");
        } else {
            // Stop and shutdown do nothing at all.
            EXPECT_EQ(device.Calls().size(), callsAfterInit);
        }
    }
}

TEST_F(SoundFixture, StopAndShutdownTwiceAreHarmless)
{
    ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
    SoundStop(sound);
    SoundStop(sound);
    SoundShutdown(sound);
    const size_t calls = device.Calls().size();
    SoundStop(sound);
    SoundShutdown(sound);
    EXPECT_EQ(device.Calls().size(), calls);
    EXPECT_EQ(sound.initialised, 0);
}

TEST_F(SoundFixture, StopWaitsForTheRefillInProgressAndNoRefillFollows)
{
    ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
    device.HoldNextLock();
    // One block's notification; the clock waits at the boundary until that refill is over.
    std::thread game([&] { platform.clock.SleepMs(63); });
    device.WaitUntilHeld();

    std::atomic<bool> stopped { false };
    std::thread stopper([&] {
        SoundStop(sound);
        stopped = true;
    });
    // Give the stop every chance to go wrong; it cannot finish while the refill is held.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(stopped.load());
    device.Release();
    stopper.join();
    game.join();

    std::vector<std::string> calls = device.Calls();
    // The stop came after the held refill had unlocked its half.
    ASSERT_EQ(calls.back(), "stop");
    EXPECT_EQ(calls[calls.size() - 2], "unlock 0 11024");
    EXPECT_EQ(sound.refills, 2u);
    EXPECT_FALSE(sound.thread.joinable());

    // A notification now finds no thread.
    sound.event->Set();
    platform.clock.SleepMs(500);
    EXPECT_EQ(sound.refills, 2u);
    calls = device.Calls();
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](auto &c) { return c.starts_with("lock"); }), 3);
}

// SoundStop at random moments against a game thread that keeps time moving: it always ends the
// thread between refills, and nothing is locked after it.
TEST_F(SoundFixture, StopRacingRefillsEndsBetweenThem)
{
    for (int iteration = 0; iteration < 40; ++iteration) {
        SCOPED_TRACE(iteration);
        HeadlessPlatform platform;
        ProbeDevice device(*platform.audio);
        SoundSystem sound;
        ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
        std::atomic<bool> done { false };
        std::thread game([&] {
            while (!done)
                platform.clock.SleepMs(7);
        });
        const uint64_t wanted = 1 + iteration % 4;
        for (;;) {
            std::lock_guard lock(sound.mutex);
            if (sound.refills >= wanted)
                break;
        }
        SoundStop(sound);
        const uint64_t refills = sound.refills;
        const std::vector<std::string> calls = device.Calls();
        done = true;
        game.join();
        sound.event->Set();
        EXPECT_EQ(sound.refills, refills);
        EXPECT_EQ(device.Calls(), calls);
        ASSERT_FALSE(calls.empty());
        // The refill that was running when the stop came has unlocked before it.
        EXPECT_EQ(calls.back(), "stop");
        EXPECT_TRUE(calls[calls.size() - 2].starts_with("unlock")) << calls[calls.size() - 2];
    }
}

// A half that cannot be locked is skipped: the device gets its reset, nothing is written, and the
// effects move on as if the block had been played.
TEST_F(SoundFixture, RefillWithoutALockSkipsTheBlockButKeepsTime)
{
    ASSERT_EQ(SoundInit(sound, device, platform.system), 1);
    std::vector<int8_t> data(8 * 2756, 20);
    const SampleRecord record { uint32_t(data.size()), 0, uint32_t(data.size()), 44100, LOOP_FORWARD, data.data() };
    ASSERT_EQ(sound.mixer->PlaySample(&record, 128, 64), 0);

    device.failLock = true;
    PlayUntilRefill(2);
    EXPECT_EQ(sound.skippedBlocks, 1u);
    EXPECT_EQ(sound.mixer->VoiceAt(0).posInt, 2756u); // one block of frames at one sample a frame
    const uint8_t *half0 = inner.Lock(0, sound.blockBytes);
    EXPECT_EQ(std::count(half0, half0 + sound.blockBytes, 0), sound.blockBytes); // start-up silence

    device.failLock = false;
    PlayUntilRefill(5);
    EXPECT_EQ(sound.skippedBlocks, 1u);
    const std::vector<uint8_t> played = inner.Played();
    ASSERT_GE(played.size(), 4u * sound.blockBytes);
    // Block 2 is the half that was skipped, still silent; block 3 was refilled by the third
    // wake-up: the effect at 20 × 1024 × 32 >> 10 on each side.
    EXPECT_EQ(
        std::count(played.begin() + 2 * sound.blockBytes, played.begin() + 3 * sound.blockBytes, 0), sound.blockBytes);
    int16_t sample;
    std::memcpy(&sample, played.data() + 3 * sound.blockBytes, 2);
    EXPECT_EQ(sample, 20 * 32);
}

// The refill runs on the streaming thread every 1/16 s: it allocates nothing, whether it writes
// its block or skips it.
TEST_F(SoundFixture, RefillAllocatesNothing)
{
    if (!test::CountsAllocations())
        GTEST_SKIP() << "allocations are counted only without a sanitizer";
    ASSERT_EQ(SoundInit(sound, inner, platform.system), 1);
    std::vector<int8_t> data(4096, 7);
    const SampleRecord record { uint32_t(data.size()), 0, uint32_t(data.size()), 30000, LOOP_FORWARD, data.data() };
    for (int i = 0; i < kEffectVoices; ++i)
        sound.mixer->PlaySample(&record, uint16_t(i * 8), 64);
    std::lock_guard lock(sound.mutex);
    const long before = test::AllocationCount();
    for (int refill = 0; refill < 8; ++refill) {
        inner.failLock = refill % 4 == 3;
        RefillNextHalf(sound);
    }
    EXPECT_EQ(test::AllocationCount(), before);
    EXPECT_EQ(sound.skippedBlocks, 2u);
    inner.failLock = false;
}

} // namespace
} // namespace tarn
