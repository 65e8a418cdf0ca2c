// headless_audio.cpp -- playing the looping buffer in step with the virtual clock
#include "platform/headless/headless_audio.h"

#include "formats/wav_writer.h"

#include <cstdio>
#include <cstring>

namespace tarn {

HeadlessAudioDevice::HeadlessAudioDevice(HeadlessClock &clock)
    : clock(clock)
{
}

HeadlessAudioDevice::~HeadlessAudioDevice() { Close(); }

bool HeadlessAudioDevice::Open() { return !failOpen; }

// A zero sample rate or a zero frame size is refused, because later code divides by the frame size
// and multiplies by the rate.
bool HeadlessAudioDevice::SetFormat(const AudioFormat &requested)
{
    if (failSetFormat || requested.sampleRate == 0 || requested.BytesPerFrame() == 0)
        return false;
    std::lock_guard lock(mutex);
    format = requested;
    return true;
}

AudioFormat HeadlessAudioDevice::GetFormat()
{
    std::lock_guard lock(mutex);
    return format;
}

bool HeadlessAudioDevice::CreateLoopingBuffer(
    uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &notifyEvent)
{
    // The buffer and every offset must be whole frames, so the cursor always moves by whole
    // frames. With 16-bit stereo (4 bytes per frame), an 8820-byte buffer passes, but an offset of
    // 4410 is refused.
    if (bytes == 0 || bytes % format.BytesPerFrame() != 0)
        return false;
    for (uint32_t offset : notifyOffsets)
        if (offset >= bytes || offset % format.BytesPerFrame() != 0)
            return false;
    std::lock_guard lock(mutex);
    // The buffer starts silent: 128 is silence for unsigned 8-bit samples and 0 for signed 16-bit
    // ones.
    buffer.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
    offsets.assign(notifyOffsets.begin(), notifyOffsets.end());
    event = &notifyEvent;
    return true;
}

uint8_t *HeadlessAudioDevice::Lock(uint32_t offset, uint32_t bytes)
{
    std::lock_guard lock(mutex);
    // The bound is tested as `bytes > size - offset`, after `offset <= size` holds, so `offset +
    // bytes` is never formed and cannot wrap.
    if (failLock || offset > buffer.size() || bytes > buffer.size() - offset)
        return nullptr;
    return buffer.data() + offset;
}

// Writers fill the buffer in place through the pointer Lock returned, so there is nothing to hand
// back.
void HeadlessAudioDevice::Unlock(uint32_t, uint32_t) { }

bool HeadlessAudioDevice::Play()
{
    ManualResetEvent *notify = nullptr;
    {
        std::lock_guard lock(mutex);
        if (buffer.empty())
            return false;
        playing = true;
        startMs = clock.Peek();
        cursor = 0;
        framesPlayed = 0;
        // The event's reset count is kept now, so BeforeAdvance counts only resets made after play
        // started.
        resetsAtPlay = event ? event->Resets() : 0;
        notifications = 0;
        for (uint32_t offset : offsets)
            if (offset == 0)
                notify = event;
        // A notification at offset 0 is set at once and counted, so its refill must reset the
        // event before time may pass the next offset.
        if (notify)
            notifications = 1;
    }
    clock.SetListener(this);
    if (notify)
        notify->Set();
    return true;
}

uint32_t HeadlessAudioDevice::PlayCursor()
{
    std::lock_guard lock(mutex);
    return cursor;
}

void HeadlessAudioDevice::Stop()
{
    // `playing` is cleared before the Poke, so a BeforeAdvance waiting in WaitForResets sees its
    // cancel condition and returns.
    playing = false;
    std::lock_guard lock(mutex);
    if (event)
        event->Poke();
}

void HeadlessAudioDevice::Close()
{
    Stop();
    // Detaching from the clock means no later advance calls into a device that is closed or
    // destroyed.
    clock.SetListener(nullptr);
    std::lock_guard lock(mutex);
    buffer.clear();
    offsets.clear();
    event = nullptr;
}

uint64_t HeadlessAudioDevice::FramesAt(uint32_t ms) const
{
    // The elapsed time is cast to 32 bits so a clock wrap still gives the right difference.
    // Starting at 1000 ms, a read at 1500 ms at 44100 Hz gives 500 * 44100 / 1000 = 22050 frames.
    return static_cast<uint64_t>(static_cast<uint32_t>(ms - startMs)) * format.sampleRate / 1000;
}

uint32_t HeadlessAudioDevice::NextOffsetAfter(uint32_t from) const
{
    uint32_t best = static_cast<uint32_t>(buffer.size()); // the wrap to 0
    for (uint32_t offset : offsets)
        if (offset > from && offset < best)
            best = offset;
    return best;
}

void HeadlessAudioDevice::BeforeAdvance(uint32_t nowMs, uint32_t deltaMs)
{
    // Each pass settles one boundary that this advance would cross. For example, with offsets {0,
    // 4000} at 4 bytes per frame and 44100 Hz, the 1000 frames to 4000 are reached once FramesAt
    // passes 1000, which first happens 23 ms after start.
    for (;;) {
        ManualResetEvent *notify = nullptr;
        uint64_t resetsNeeded = 0;
        {
            std::lock_guard lock(mutex);
            // Without offsets no event is ever set, so there is nothing to wait for.
            if (!playing || offsets.empty())
                return;
            const uint32_t next = NextOffsetAfter(cursor);
            if (framesPlayed + (next - cursor) / format.BytesPerFrame() > FramesAt(nowMs + deltaMs))
                return;
            notify = event;
            resetsNeeded = resetsAtPlay + notifications;
        }
        // The refill asked for by the last notification is over before the next one comes.
        notify->WaitForResets(resetsNeeded, [this] { return !playing.load(); });
        {
            std::lock_guard lock(mutex);
            if (!playing)
                return;
            const uint32_t next = NextOffsetAfter(cursor);
            if (keepPlayed)
                played.insert(played.end(), buffer.begin() + cursor, buffer.begin() + next);
            framesPlayed += (next - cursor) / format.BytesPerFrame();
            cursor = next == buffer.size() ? 0 : next;
            ++notifications;
            resetsNeeded = resetsAtPlay + notifications;
        }
        // The refill happens at the boundary itself: time moves on only once it is over, so a
        // game-thread call right after this clock read never races it.
        notify->Set();
        // This waits for the refill this Set asked for, and then loops in case the same advance
        // crosses another boundary.
        notify->WaitForResets(resetsNeeded, [this] { return !playing.load(); });
    }
}

std::vector<uint8_t> HeadlessAudioDevice::Played() const
{
    std::lock_guard lock(mutex);
    return played;
}

// The file is written under the lock, so `played` cannot grow while it is written. On success
// `error` is cleared.
bool HeadlessAudioDevice::WriteWav(const std::string &path, std::string &error) const
{
    std::lock_guard lock(mutex);
    WavFileWriter writer;
    const bool ok = writer.Open(path, format) && writer.Write(played.data(), played.size()) && writer.Close();
    error = ok ? std::string() : writer.Error();
    return ok;
}

} // namespace tarn
