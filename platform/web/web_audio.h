// web_audio.h -- the sound output of the page: a feeder thread moves the looping buffer into a ring
// that the page's audio thread plays
#pragma once

#include "platform/audio_device.h"
#include "platform/web/audio_ring.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {

// The looping buffer lives in the program's memory. A feeder thread of the program keeps the
// shared ring a chosen number of frames ahead of the page's audio worklet: each frame it moves there advances
// the play cursor and sets the event at each notification offset, exactly as a sound card's
// callback does on the desktop, and the streaming thread refills the half just played. Neither
// side waits for the page's own thread, so a page busy for a while (a layout, a collection, a
// script) does not break the sound.
class WebAudioDevice final : public AudioDevice {
public:
    ~WebAudioDevice() override;
    bool Open() override;
    bool SupportsStereo() override { return true; }
    bool Supports16Bit() override { return true; }
    bool SetFormat(const AudioFormat &format) override;
    AudioFormat GetFormat() override;
    bool CreateLoopingBuffer(uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &event) override;
    uint8_t *Lock(uint32_t offset, uint32_t bytes) override;
    void Unlock(uint32_t offset, uint32_t bytes) override;
    bool Play() override;
    uint32_t PlayCursor() override;
    void Stop() override;
    void Close() override;

    // How far the feeder keeps the ring ahead of the audio thread: the latency the ring adds, and
    // the longest the feeder itself may be held up. 4096 frames are 93 ms at 44100 Hz; the page
    // may choose from kLeastRingFrames to kMostRingFrames (its ?audiobuffer=FRAMES).
    static constexpr uint32_t kDefaultRingFrames = 4096;
    static constexpr uint32_t kLeastRingFrames = 512;
    static constexpr uint32_t kMostRingFrames = 32768;
    // How often the feeder looks at the ring: a small part of the least ring.
    static constexpr uint32_t kFeedIntervalMs = 4;

private:
    void Feed();
    void FillRing(uint32_t frames);
    float SampleAt(uint32_t byteOffset) const;

    std::mutex mutex;
    AudioFormat format;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> offsets;
    ManualResetEvent *event = nullptr;
    std::atomic<bool> playing { false };
    uint32_t cursor = 0;
    // Made at Open with room for twice what the feeder keeps queued, so that a late pass still
    // finds space.
    std::unique_ptr<AudioRing> ring;
    uint32_t ringFrames = kDefaultRingFrames;
    std::thread feeder;
    std::atomic<bool> feederQuit { false };
};

} // namespace tarn
