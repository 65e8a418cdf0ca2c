// sound_system.h -- the sound record: output device, the looping buffer of two halves, the
// streaming thread that refills them from the mixer, and the lock shared with the game's calls
#pragma once

#include "engine/sound/mixer.h"
#include "platform/audio_device.h"
#include "platform/event.h"
#include "platform/system.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tarn {

constexpr int32_t kEffectVoices = 32;

// Why SoundInit refused; DescribeSoundError gives one line for each.
enum class SoundError : uint8_t {
    None,
    NoDevice, // the device could not be opened
    FormatRefused, // the device refused the format chosen from its capabilities
    FormatChanged, // the device took the format but plays another sample layout
    NoLoopingBuffer, // the device refused the looping buffer
    LockFailed, // the looping buffer could not be locked for its first fill
    OutOfMemory, // no memory for the mixer
    NoThread, // the streaming thread could not be started
    PlayFailed, // the device did not start playing
};

// One line for a message, such as "no audio output device".
const char *DescribeSoundError(SoundError error);

// The one sound record of the process, passed to every sound operation. All of it belongs to the
// game thread except where a field says otherwise; `mutex` guards the mixer and its clients
// between the game thread and the streaming thread.
struct SoundSystem {
    SoundSystem() = default;
    SoundSystem(const SoundSystem &) = delete;
    SoundSystem &operator=(const SoundSystem &) = delete;
    // Stops the streaming thread and releases everything, as SoundStop and SoundShutdown do.
    ~SoundSystem();

    // 1 from the middle of SoundInit (once the device took the format) until SoundShutdown; every
    // sound operation does nothing while it is 0.
    uint8_t initialised = 0;
    AudioDevice *device = nullptr; // the platform's; opened by SoundInit, closed by SoundShutdown
    System *system = nullptr; // for the streaming thread's priority

    // The chosen output: from the device's two capability flags.
    uint32_t stereo = 0; // 1 or 0
    uint32_t bitsPerSample = 0; // 16 or 8
    uint32_t sampleRate = 0; // 44100 with 16 bits, 22050 with 8
    AudioFormat format; // as the device reports it after the choice; its rate drives the mixer

    uint32_t blockBytes = 0; // one half of the looping buffer: 1/16 s, whole 4-byte units
    uint32_t notifyCount = 0; // 2
    std::array<uint32_t, 2> notifyPositions {}; // 0 and blockBytes, both signalling `event`
    uint32_t nextHalf = 0; // the half the next wake-up refills; 1 after SoundInit

    // Set by the device when its play cursor reaches a notification offset; reset by the
    // streaming thread as the last step of every wake-up. Lives until the device is closed.
    std::unique_ptr<ManualResetEvent> event;
    std::mutex mutex;
    std::thread thread;
    bool stopping = false; // under `mutex`: the streaming thread leaves at its next wake-up

    std::unique_ptr<Mixer> mixer;
    uint32_t mixerFlags = 0; // MIXER_16BIT, MIXER_STEREO
    uint8_t *lockedRegion = nullptr; // the region of the last buffer lock
    // Under `mutex`: refills done, and refills whose half could not be locked (mixed without
    // output so that the music keeps its time).
    uint64_t refills = 0;
    uint64_t skippedBlocks = 0;

    // Why SoundInit last refused (None after a success), and what it refused in particular: the
    // format wanted or played, or the size of the looping buffer; empty for the other reasons.
    SoundError error = SoundError::None;
    std::string errorDetail;

    // Why sound, the music or the effect bank was refused, one line each, for the program to
    // print at start-up. Game thread only.
    std::vector<std::string> refusals;
};

// Bytes of one half: 1/16 s at the given format, down to a multiple of 4, at least 4.
uint32_t SoundBlockBytes(uint32_t sampleRate, uint32_t stereo, uint32_t bitsPerSample);

// Opens the device, chooses the format from its capabilities, pre-fills the looping buffer with two
// blocks of silence, starts the streaming thread and playback. 1 on success; 0 on refusal, with
// the reason in `sound.error` (and in `*error` when given) and its line added to `refusals`. A
// refusal after the device took the format leaves `initialised` set with whatever was made, for
// SoundShutdown to release.
int SoundInit(SoundSystem &sound, AudioDevice &device, System &system, SoundError *error = nullptr);
// The streaming thread's body: on every wake-up refills one half under the mutex; leaves at the
// first wake-up after SoundStop.
void SoundStreamThread(SoundSystem &sound);
// One wake-up's work: mixes the next block into the half `nextHalf` names, chooses the half for the
// next wake-up from the play cursor and resets the event. The caller holds `mutex`.
void RefillNextHalf(SoundSystem &sound);
// Stops playback and ends the streaming thread between two refills; no refill runs after it
// returns. Nothing happens while `initialised` is 0.
void SoundStop(SoundSystem &sound);
// Destroys the mixer and closes the device and the event; `initialised` becomes 0. Stops the
// streaming thread first if SoundStop was not called. Nothing happens while `initialised` is 0.
void SoundShutdown(SoundSystem &sound);

} // namespace tarn
