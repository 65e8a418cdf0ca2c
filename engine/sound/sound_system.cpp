// sound_system.cpp -- opening the sound output, the streaming thread's refills and the orderly stop
#include "engine/sound/sound_system.h"

#include <new>
#include <string>
#include <system_error>

namespace tarn {
namespace {

std::string FormatName(uint32_t sampleRate, uint32_t bitsPerSample, uint32_t channels)
{
    return std::to_string(sampleRate) + " Hz " + std::to_string(bitsPerSample) + "-bit "
        + (channels == 2 ? "stereo" : "mono");
}

// A refusal that leaves `initialised` at 0 closes the device at once: no later sound operation
// looks at it, and it may hold the event, which must not outlive it.
SoundError CloseAndRefuse(SoundSystem &sound, SoundError error)
{
    sound.device->Close();
    return error;
}

// The format follows the device's two capability flags: 16-bit output comes at 44100 Hz, 8-bit
// output at 22050 Hz. The device must take it and play its sample layout.
SoundError ChooseFormat(SoundSystem &sound, AudioDevice &device)
{
    sound.stereo = device.SupportsStereo() ? 1 : 0;
    if (device.Supports16Bit()) {
        sound.bitsPerSample = 16;
        sound.sampleRate = 44100;
    } else {
        sound.bitsPerSample = 8;
        sound.sampleRate = 22050;
    }
    const uint16_t channels = sound.stereo ? 2 : 1;
    const AudioFormat wanted { sound.sampleRate, channels, static_cast<uint16_t>(sound.bitsPerSample) };
    const std::string wantedName = FormatName(sound.sampleRate, sound.bitsPerSample, channels);
    device.Stop();
    if (!device.SetFormat(wanted)) {
        sound.errorDetail = wantedName;
        return SoundError::FormatRefused;
    }
    // The mixer writes the chosen sample layout; a device that plays another one would turn it
    // into noise, so that counts as a refusal. The rate may differ: the mixer takes it from here.
    sound.format = device.GetFormat();
    if (sound.format.channels != channels || sound.format.bitsPerSample != sound.bitsPerSample
        || sound.format.sampleRate == 0) {
        sound.errorDetail = "asked for " + wantedName + ", plays "
            + FormatName(sound.format.sampleRate, sound.format.bitsPerSample, sound.format.channels);
        return SoundError::FormatChanged;
    }
    return SoundError::None;
}

// From here on the sound calls act on the record, even if a later step fails. Block size and
// mixer flags come from the chosen values, not from what the device reports.
void PrepareRecord(SoundSystem &sound)
{
    sound.mixer.reset();
    sound.initialised = 1;
    sound.mixerFlags = 0;
    if (sound.stereo)
        sound.mixerFlags |= MIXER_STEREO;
    if (sound.bitsPerSample == 16)
        sound.mixerFlags |= MIXER_16BIT;
    sound.event = std::make_unique<ManualResetEvent>();
    sound.blockBytes = SoundBlockBytes(sound.sampleRate, sound.stereo, sound.bitsPerSample);
    sound.notifyCount = 2;
    sound.nextHalf = 1;
    sound.notifyPositions = { 0, sound.blockBytes };
}

// Makes the looping buffer and the mixer, and fills both halves with silence in the output format
// (nothing is attached yet).
SoundError FillLoopingBuffer(SoundSystem &sound, AudioDevice &device)
{
    const uint32_t bufferBytes = 2 * sound.blockBytes;
    if (!device.CreateLoopingBuffer(bufferBytes, sound.notifyPositions, *sound.event)) {
        sound.errorDetail = std::to_string(bufferBytes) + " bytes";
        return SoundError::NoLoopingBuffer;
    }
    sound.lockedRegion = device.Lock(0, bufferBytes);
    if (!sound.lockedRegion) {
        sound.initialised = 0;
        return CloseAndRefuse(sound, SoundError::LockFailed);
    }
    sound.mixer.reset(new (std::nothrow)
            Mixer(sound.mixerFlags, sound.format.sampleRate, kEffectVoices, sound.lockedRegion, sound.blockBytes));
    if (!sound.mixer) {
        // Every later call needs the mixer: without one the record is as if the device had failed.
        device.Unlock(0, bufferBytes);
        sound.initialised = 0;
        return CloseAndRefuse(sound, SoundError::OutOfMemory);
    }
    sound.mixer->MixBlock();
    sound.mixer->SetOutput(sound.lockedRegion + sound.blockBytes);
    sound.mixer->MixBlock();
    device.Unlock(0, bufferBytes);
    return SoundError::None;
}

bool StartStreamThread(SoundSystem &sound)
{
    // std::thread reports a thread that cannot be made by throwing; here it is a failed step.
    try {
        sound.thread = std::thread(SoundStreamThread, std::ref(sound));
    } catch (const std::system_error &) {
        return false;
    }
    return true;
}

} // namespace

SoundSystem::~SoundSystem()
{
    SoundStop(*this);
    SoundShutdown(*this);
}

uint32_t SoundBlockBytes(uint32_t sampleRate, uint32_t stereo, uint32_t bitsPerSample)
{
    uint32_t bytes = sampleRate;
    if (stereo)
        bytes *= 2;
    if (bitsPerSample == 16)
        bytes *= 2;
    bytes = (bytes >> 4) & ~3u;
    return bytes < 4 ? 4 : bytes;
}

const char *DescribeSoundError(SoundError error)
{
    switch (error) {
    case SoundError::None:
        return "no error";
    case SoundError::NoDevice:
        return "no audio output device";
    case SoundError::FormatRefused:
        return "the audio device cannot play";
    case SoundError::FormatChanged:
        return "the audio device plays another format than the one it took:";
    case SoundError::NoLoopingBuffer:
        return "the audio device refused a looping buffer of";
    case SoundError::LockFailed:
        return "the looping buffer could not be locked";
    case SoundError::OutOfMemory:
        return "no memory for the mixer";
    case SoundError::NoThread:
        return "the sound streaming thread could not be started";
    case SoundError::PlayFailed:
        return "the audio device did not start playing";
    }
    return "unknown sound error";
}

namespace {

// Starts the streaming thread and playback. Play signals offset 0 at once and the thread refills
// the second half; waiting for that refill puts it before anything the game does next, on every
// run alike.
SoundError StartStreaming(SoundSystem &sound, AudioDevice &device)
{
    const uint64_t resetsBefore = sound.event->Resets();
    if (!StartStreamThread(sound))
        return SoundError::NoThread;
    if (!device.Play())
        return SoundError::PlayFailed;
    sound.event->WaitForResets(resetsBefore + 1, [] { return false; });
    return SoundError::None;
}

SoundError StartSound(SoundSystem &sound, AudioDevice &device, System &system)
{
    sound.device = &device;
    sound.system = &system;
    sound.initialised = 0;
    sound.stopping = false;
    sound.errorDetail.clear();
    if (!device.Open())
        return SoundError::NoDevice;
    if (const SoundError error = ChooseFormat(sound, device); error != SoundError::None)
        return CloseAndRefuse(sound, error);
    PrepareRecord(sound);
    if (const SoundError error = FillLoopingBuffer(sound, device); error != SoundError::None)
        return error;
    return StartStreaming(sound, device);
}

} // namespace

int SoundInit(SoundSystem &sound, AudioDevice &device, System &system, SoundError *error)
{
    const SoundError result = StartSound(sound, device, system);
    sound.error = result;
    if (error)
        *error = result;
    if (result == SoundError::None)
        return 1;
    std::string line = std::string("sound: ") + DescribeSoundError(result);
    if (!sound.errorDetail.empty())
        line += " " + sound.errorDetail;
    sound.refusals.push_back(std::move(line));
    return 0;
}

void SoundStreamThread(SoundSystem &sound)
{
    if (sound.system)
        sound.system->RaiseThreadPriority();
    for (;;) {
        sound.event->Wait();
        std::lock_guard lock(sound.mutex);
        // SoundStop sets the flag while holding the mutex, so once it holds the mutex no refill
        // starts again, and one that is running has finished.
        if (sound.stopping)
            return;
        RefillNextHalf(sound);
    }
}

void RefillNextHalf(SoundSystem &sound)
{
    const uint32_t offset = sound.notifyPositions[sound.nextHalf];
    sound.lockedRegion = sound.device->Lock(offset, sound.blockBytes);
    // A half that cannot be had is not written; the block is still mixed, without output, so the
    // music and the effects keep their time.
    sound.mixer->SetOutput(sound.lockedRegion);
    sound.mixer->MixBlock();
    if (sound.lockedRegion)
        sound.device->Unlock(offset, sound.blockBytes);
    else
        ++sound.skippedBlocks;

    // The cursor is in the half now playing; the next notification comes when it has finished,
    // so that half is the next to refill.
    const uint32_t cursor = sound.device->PlayCursor();
    sound.nextHalf = cursor >= sound.notifyPositions[1] ? 1 : 0;
    ++sound.refills;
    // Last: the reset absorbs a notification that came while this block was mixed, and tells a
    // device waiting for the refill that it is over.
    sound.event->Reset();
}

void SoundStop(SoundSystem &sound)
{
    if (!sound.initialised)
        return;
    {
        std::lock_guard lock(sound.mutex);
        sound.device->Stop();
        sound.stopping = true;
    }
    // Wakes the thread if it waits for a notification; it then sees `stopping` and leaves.
    if (sound.event)
        sound.event->Set();
    if (sound.thread.joinable())
        sound.thread.join();
}

void SoundShutdown(SoundSystem &sound)
{
    if (!sound.initialised)
        return;
    // The thread mixes with the mixer about to go: it is stopped first even if the caller did not.
    if (sound.thread.joinable())
        SoundStop(sound);
    if (sound.mixer) {
        sound.mixer->Release();
        sound.mixer.reset();
    }
    sound.initialised = 0;
    // The device holds the event until it is closed.
    sound.device->Close();
    sound.event.reset();
}

} // namespace tarn
