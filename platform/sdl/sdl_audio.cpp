// sdl_audio.cpp -- a looping buffer played by SDL's audio callback, with notifications
#include "platform/sdl/sdl_audio.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace tarn {

namespace {

// While SDL looks for a sound card, the ALSA library writes its own complaints straight to the
// terminal ("cannot find card '0'", "Unknown PCM default"...). The program says in one line what
// that means for the player, so the library's lines are sent to /dev/null for the duration.
class QuietStderr {
public:
    QuietStderr()
    {
        std::fflush(stderr);
        saved = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved >= 0 && null >= 0)
            dup2(null, STDERR_FILENO);
        if (null >= 0)
            close(null);
    }
    ~QuietStderr()
    {
        if (saved < 0)
            return;
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
        close(saved);
    }
    QuietStderr(const QuietStderr &) = delete;
    QuietStderr &operator=(const QuietStderr &) = delete;

private:
    int saved = -1;
};

// SDL asks for sound in its own thread; the callback copies from the looping buffer at the
// play cursor and sets the event for every notification offset it reaches. It never mixes: the
// streaming thread fills the halves that are not being played. The region between Lock and
// Unlock is being written, so a callback that catches up with a late refill plays silence there
// instead of reading it; the mutex guards only that mark and the copy, never a whole refill.
class SdlAudioDevice final : public AudioDevice {
public:
    ~SdlAudioDevice() override { Close(); }

    // True only when an output device can really be opened: a driver without a card (ALSA on a
    // machine with no sound hardware) counts as no device, so the player hears of it at once.
    bool Open() override
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        subsystem = true;
        SDL_AudioSpec probe {};
        probe.freq = 44100;
        probe.format = AUDIO_S16LSB;
        probe.channels = 2;
        probe.samples = 1024;
        const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &probe, nullptr, SDL_AUDIO_ALLOW_ANY_CHANGE);
        if (id == 0)
            return false;
        SDL_CloseAudioDevice(id);
        return true;
    }
    // SDL converts whatever it is given to what the hardware plays.
    bool SupportsStereo() override { return true; }
    bool Supports16Bit() override { return true; }
    bool SetFormat(const AudioFormat &requested) override
    {
        if (requested.sampleRate == 0 || (requested.channels != 1 && requested.channels != 2)
            || (requested.bitsPerSample != 8 && requested.bitsPerSample != 16))
            return false;
        format = requested;
        return true;
    }
    AudioFormat GetFormat() override { return format; }

    bool CreateLoopingBuffer(
        uint32_t bytes, std::span<const uint32_t> notifyOffsets, ManualResetEvent &notifyEvent) override
    {
        if (bytes == 0 || device != 0)
            return false;
        buffer.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
        offsets.assign(notifyOffsets.begin(), notifyOffsets.end());
        event = &notifyEvent;
        SDL_AudioSpec want {};
        want.freq = static_cast<int>(format.sampleRate);
        want.format = format.bitsPerSample == 16 ? AUDIO_S16LSB : AUDIO_U8;
        want.channels = static_cast<Uint8>(format.channels);
        want.samples = 1024;
        want.callback = &SdlAudioDevice::Callback;
        want.userdata = this;
        SDL_AudioSpec have {};
        QuietStderr quiet;
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        return device != 0;
    }

    uint8_t *Lock(uint32_t offset, uint32_t bytes) override
    {
        if (offset > buffer.size() || bytes > buffer.size() - offset)
            return nullptr;
        std::lock_guard<std::mutex> hold(regionLock);
        writeBegin = offset;
        writeEnd = offset + bytes;
        return buffer.data() + offset;
    }
    void Unlock(uint32_t, uint32_t) override
    {
        std::lock_guard<std::mutex> hold(regionLock);
        writeBegin = writeEnd = 0;
    }

    bool Play() override
    {
        if (device == 0)
            return false;
        cursor.store(0);
        if (std::find(offsets.begin(), offsets.end(), 0u) != offsets.end())
            event->Set();
        SDL_PauseAudioDevice(device, 0);
        return true;
    }
    uint32_t PlayCursor() override { return cursor.load(); }
    void Stop() override
    {
        if (device != 0)
            SDL_PauseAudioDevice(device, 1);
    }
    void Close() override
    {
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            device = 0;
        }
        if (subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            subsystem = false;
        }
    }

private:
    static void Callback(void *self, Uint8 *out, int length)
    {
        static_cast<SdlAudioDevice *>(self)->Fill(out, static_cast<uint32_t>(length));
    }

    void Fill(Uint8 *out, uint32_t length)
    {
        std::lock_guard<std::mutex> hold(regionLock);
        const uint32_t size = static_cast<uint32_t>(buffer.size());
        uint32_t at = cursor.load();
        while (length > 0) {
            const uint32_t chunk = std::min(length, size - at);
            CopyUnlessBeingWritten(out, at, chunk);
            const uint32_t end = at + chunk;
            bool reached = false;
            for (uint32_t offset : offsets)
                reached |= (offset > at && offset <= end) || (offset == 0 && end == size);
            at = end == size ? 0 : end;
            cursor.store(at);
            if (reached)
                event->Set();
            out += chunk;
            length -= chunk;
        }
    }

    // Copies buffer bytes [at, at + count) to `out`, with silence for the part being written.
    void CopyUnlessBeingWritten(Uint8 *out, uint32_t at, uint32_t count)
    {
        const uint32_t end = at + count;
        const uint32_t busyBegin = std::clamp(writeBegin, at, end), busyEnd = std::clamp(writeEnd, busyBegin, end);
        std::memcpy(out, buffer.data() + at, busyBegin - at);
        std::memset(out + (busyBegin - at), format.bitsPerSample == 8 ? 128 : 0, busyEnd - busyBegin);
        std::memcpy(out + (busyEnd - at), buffer.data() + busyEnd, end - busyEnd);
    }

    AudioFormat format;
    bool subsystem = false;
    SDL_AudioDeviceID device = 0;
    std::vector<uint8_t> buffer;
    std::vector<uint32_t> offsets;
    ManualResetEvent *event = nullptr;
    std::atomic<uint32_t> cursor { 0 };
    std::mutex regionLock;
    uint32_t writeBegin = 0, writeEnd = 0; // the region between Lock and Unlock
};

} // namespace

std::unique_ptr<AudioDevice> MakeSdlAudioDevice() { return std::make_unique<SdlAudioDevice>(); }

} // namespace tarn
