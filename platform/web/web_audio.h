// web_audio.h -- the sound output of the page: Web Audio pulls from the looping buffer
#pragma once

#include "platform/audio_device.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace tarn {

// The looping buffer lives in the program's memory; the page's audio callback asks for the next
// frames (Render), which moves the play cursor and sets the event at each notification offset,
// exactly as a sound card's callback does on the desktop. The streaming thread stays a thread and
// refills the half just played.
class WebAudioDevice final : public AudioDevice {
public:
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

    // Most frames one Render call delivers.
    static constexpr uint32_t kMaxRenderFrames = 4096;
    // Page thread: the next `frames` frames (at most kMaxRenderFrames) as float samples, all of
    // the left channel and then all of the right; silence while nothing plays. Null when `frames`
    // is out of range.
    const float *Render(uint32_t frames);

private:
    float SampleAt(uint32_t byteOffset) const;

    std::mutex mutex;
    AudioFormat format;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> offsets;
    ManualResetEvent *event = nullptr;
    std::vector<float> rendered = std::vector<float>(2 * kMaxRenderFrames);
    std::atomic<bool> playing { false };
    uint32_t cursor = 0;
};

} // namespace tarn
