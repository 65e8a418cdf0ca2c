// web_audio.cpp -- the looping buffer played by the page's audio callback
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>

namespace tarn {

namespace {

// The sample rate of the page's audio context, or 0 when the page has none (no Web Audio, or the
// page was not started by a click).
int PageAudioRate()
{
    return MAIN_THREAD_EM_ASM_INT({ return Module.tarnAudioRate ? Module.tarnAudioRate() : 0; });
}

} // namespace

bool WebAudioDevice::Open() { return PageAudioRate() > 0; }

bool WebAudioDevice::SetFormat(const AudioFormat &requested)
{
    if (requested.channels < 1 || requested.channels > 2
        || (requested.bitsPerSample != 8 && requested.bitsPerSample != 16))
        return false;
    const int rate = PageAudioRate();
    if (rate <= 0)
        return false;
    std::lock_guard lock(mutex);
    format = requested;
    // The page plays at its context's rate; the mixer mixes at whatever rate the device reports.
    format.sampleRate = static_cast<uint32_t>(rate);
    return true;
}

AudioFormat WebAudioDevice::GetFormat()
{
    std::lock_guard lock(mutex);
    return format;
}

bool WebAudioDevice::CreateLoopingBuffer(
    uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &notifyEvent)
{
    std::lock_guard lock(mutex);
    const uint32_t frameBytes = format.BytesPerFrame();
    if (frameBytes == 0 || bytes == 0 || bytes % frameBytes != 0)
        return false;
    for (uint32_t offset : notifyOffsets)
        if (offset >= bytes || offset % frameBytes != 0)
            return false;
    buffer.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
    offsets.assign(notifyOffsets.begin(), notifyOffsets.end());
    event = &notifyEvent;
    cursor = 0;
    return true;
}

uint8_t *WebAudioDevice::Lock(uint32_t offset, uint32_t bytes)
{
    std::lock_guard lock(mutex);
    if (offset > buffer.size() || bytes > buffer.size() - offset)
        return nullptr;
    return buffer.data() + offset;
}

void WebAudioDevice::Unlock(uint32_t, uint32_t) { }

bool WebAudioDevice::Play()
{
    ManualResetEvent *notify = nullptr;
    {
        std::lock_guard lock(mutex);
        if (buffer.empty())
            return false;
        cursor = 0;
        for (uint32_t offset : offsets)
            if (offset == 0)
                notify = event;
        playing = true;
    }
    // Playing from offset 0 reaches that offset at once.
    if (notify)
        notify->Set();
    return true;
}

uint32_t WebAudioDevice::PlayCursor()
{
    std::lock_guard lock(mutex);
    return cursor;
}

void WebAudioDevice::Stop() { playing = false; }

void WebAudioDevice::Close()
{
    Stop();
    std::lock_guard lock(mutex);
    buffer.clear();
    offsets.clear();
    event = nullptr;
}

float WebAudioDevice::SampleAt(uint32_t byteOffset) const
{
    if (format.bitsPerSample == 8)
        return (static_cast<float>(buffer[byteOffset]) - 128.0f) / 128.0f;
    const auto value = static_cast<int16_t>(buffer[byteOffset] | (buffer[byteOffset + 1] << 8));
    return static_cast<float>(value) / 32768.0f;
}

const float *WebAudioDevice::Render(uint32_t frames)
{
    if (frames == 0 || frames > kMaxRenderFrames)
        return nullptr;
    float *left = rendered.data(), *right = rendered.data() + frames;
    ManualResetEvent *notify = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!playing || buffer.empty()) {
            std::fill(rendered.begin(), rendered.begin() + 2 * frames, 0.0f);
            return rendered.data();
        }
        const uint32_t frameBytes = format.BytesPerFrame(), sampleBytes = format.bitsPerSample / 8;
        for (uint32_t i = 0; i < frames; ++i) {
            left[i] = SampleAt(cursor);
            right[i] = format.channels == 2 ? SampleAt(cursor + sampleBytes) : left[i];
            cursor += frameBytes;
            if (cursor >= buffer.size())
                cursor = 0;
            for (uint32_t offset : offsets)
                if (offset == cursor)
                    notify = event;
        }
    }
    // The streaming thread refills the half just finished while the page plays the other.
    if (notify)
        notify->Set();
    return rendered.data();
}

} // namespace tarn
