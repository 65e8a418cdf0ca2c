// audio_device.h -- the sound output: a looping buffer of two halves played by the device
#pragma once

#include "platform/event.h"

#include <cstdint>
#include <span>

namespace tarn {

struct AudioFormat {
    uint32_t sampleRate = 44100;
    uint16_t channels = 2;
    uint16_t bitsPerSample = 16; // 16: signed little-endian; 8: unsigned
    uint32_t BytesPerFrame() const { return channels * bitsPerSample / 8u; }
};

// The device plays a looping buffer from its start, endlessly, and sets an event whenever its play
// cursor reaches one of the notification offsets (offset 0 included, also when play starts).
// Writers lock a region, fill it and unlock it; the device never waits for them, except the
// headless device, which waits for each refill so that runs are repeatable.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Opens the default output device; false when there is none.
    virtual bool Open() = 0;
    // What the device can play: stereo output, 16-bit output.
    virtual bool SupportsStereo() = 0;
    virtual bool Supports16Bit() = 0;
    // Chooses the output format; false when the device cannot play it.
    virtual bool SetFormat(const AudioFormat &format) = 0;
    // The format in use.
    virtual AudioFormat GetFormat() = 0;
    // Makes the looping buffer of `bytes` bytes, silent, with its notification offsets and event.
    virtual bool CreateLoopingBuffer(uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &event)
        = 0;
    // A writable region of the buffer, or null when it cannot be had.
    virtual uint8_t *Lock(uint32_t offset, uint32_t bytes) = 0;
    // Ends the write started by Lock.
    virtual void Unlock(uint32_t offset, uint32_t bytes) = 0;
    // Starts looping playback from offset 0.
    virtual bool Play() = 0;
    // The byte offset being played now.
    virtual uint32_t PlayCursor() = 0;
    // Stops playback; no notification follows.
    virtual void Stop() = 0;
    // Releases the buffer and the device; harmless when nothing is open.
    virtual void Close() = 0;
};

} // namespace tarn
