// web_audio.cpp -- the looping buffer moved into the page's audio ring by a feeder thread
#include "platform/web/web_audio.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>

namespace tarn {

namespace {

// The sample rate of the page's audio context, or 0 when the page has none (no Web Audio, or the
// page was not started by a click).
int PageAudioRate()
{
    return MAIN_THREAD_EM_ASM_INT({ return Module.tarnAudioRate ? Module.tarnAudioRate() : 0; });
}

// The frames the page wants the ring to hold ahead (its ?audiobuffer=), 0 for the default.
int PageRingFrames()
{
    return MAIN_THREAD_EM_ASM_INT({ return Module.tarnAudioFrames ? Module.tarnAudioFrames() : 0; });
}

// Hands the ring's counters and frames to the page, which passes them on to its audio worklet.
// EM_ASM names its arguments $0, $1, which pedantic C++ warns about.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"
void ShowRingToPage(AudioRing &ring)
{
    MAIN_THREAD_EM_ASM({ Module.tarnAudioRing($0, $1); }, &ring.counters, ring.samples.data());
}
#pragma clang diagnostic pop

} // namespace

WebAudioDevice::~WebAudioDevice() { Close(); }

bool WebAudioDevice::Open()
{
    if (PageAudioRate() <= 0)
        return false;
    if (!feeder.joinable()) {
        const int asked = PageRingFrames();
        ringFrames = asked <= 0 ? kDefaultRingFrames
                                : std::clamp(static_cast<uint32_t>(asked), kLeastRingFrames, kMostRingFrames);
        ring = std::make_unique<AudioRing>(2 * ringFrames);
        feederQuit = false;
        feeder = std::thread([this] { Feed(); });
    }
    ShowRingToPage(*ring);
    return true;
}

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
    if (feeder.joinable()) {
        feederQuit = true;
        feeder.join();
    }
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

// The feeder thread: tops the ring up to ringFrames queued, then sleeps a little. The worklet
// takes 128 frames every 2.9 ms, so a pass finds at most a few blocks gone.
void WebAudioDevice::Feed()
{
    while (!feederQuit.load()) {
        const uint32_t queued = ring->Queued();
        if (queued < ringFrames)
            FillRing(ringFrames - queued);
        std::this_thread::sleep_for(std::chrono::milliseconds(kFeedIntervalMs));
    }
}

// The next `frames` frames of the looping buffer into the ring as floats; silence while nothing
// plays.
void WebAudioDevice::FillRing(uint32_t frames)
{
    ManualResetEvent *notify = nullptr;
    {
        std::lock_guard lock(mutex);
        if (!playing || buffer.empty()) {
            for (uint32_t i = 0; i < frames; ++i)
                std::fill_n(ring->Slot(i), 2, 0.0f);
        } else {
            const uint32_t frameBytes = format.BytesPerFrame(), sampleBytes = format.bitsPerSample / 8;
            for (uint32_t i = 0; i < frames; ++i) {
                float *slot = ring->Slot(i);
                slot[0] = SampleAt(cursor);
                slot[1] = format.channels == 2 ? SampleAt(cursor + sampleBytes) : slot[0];
                cursor += frameBytes;
                if (cursor >= buffer.size())
                    cursor = 0;
                for (uint32_t offset : offsets)
                    if (offset == cursor)
                        notify = event;
            }
        }
    }
    ring->Publish(frames);
    // The streaming thread refills the half just finished while the worklet plays the other.
    if (notify)
        notify->Set();
}

} // namespace tarn
