// headless_audio.h -- an audio device that plays in virtual time and keeps what it played
#pragma once

#include "platform/audio_device.h"
#include "platform/headless/headless_platform.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

// The device consumes its looping buffer as the virtual clock moves: whenever time is about to
// pass the moment the cursor reaches a notification offset, it keeps the bytes just played, moves
// the cursor, sets the event and waits until that refill is over (the refilling thread resets the
// event as its last step) before time goes on. Game-thread calls and refills thus interleave the
// same way on every run.
class HeadlessAudioDevice final : public AudioDevice, public ClockListener {
public:
    explicit HeadlessAudioDevice(HeadlessClock &clock);
    ~HeadlessAudioDevice() override;

    bool Open() override;
    bool SupportsStereo() override { return stereo; }
    bool Supports16Bit() override { return sixteenBit; }
    bool SetFormat(const AudioFormat &format) override;
    AudioFormat GetFormat() override;
    bool CreateLoopingBuffer(uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &event) override;
    uint8_t *Lock(uint32_t offset, uint32_t bytes) override;
    void Unlock(uint32_t offset, uint32_t bytes) override;
    bool Play() override;
    uint32_t PlayCursor() override;
    void Stop() override;
    void Close() override;

    void BeforeAdvance(uint32_t nowMs, uint32_t deltaMs) override;

    // Everything played so far, in the output format.
    std::vector<uint8_t> Played() const;
    // Writes what was played as a PCM WAV file; false with `error` set when the file cannot be
    // written to its end.
    bool WriteWav(const std::string &path, std::string &error) const;

    // Test switches.
    bool stereo = true;
    bool sixteenBit = true;
    bool failOpen = false;
    bool failSetFormat = false;
    bool failLock = false;
    // Off for long runs: the sound is played without being kept (an hour would take 600 MB).
    bool keepPlayed = true;

private:
    uint64_t FramesAt(uint32_t ms) const;
    uint32_t NextOffsetAfter(uint32_t cursor) const;

    HeadlessClock &clock;
    mutable std::mutex mutex;
    AudioFormat format;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> offsets;
    ManualResetEvent *event = nullptr;
    std::vector<uint8_t> played;
    std::atomic<bool> playing { false };
    uint32_t startMs = 0;
    uint32_t cursor = 0;
    uint64_t framesPlayed = 0; // frames between play start and the cursor
    uint64_t notifications = 0; // events set since play start
    uint64_t resetsAtPlay = 0; // event resets before play started
};

} // namespace tarn
