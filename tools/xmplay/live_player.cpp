// live_player.cpp -- the sound system's streaming thread plays a watched module; this thread
// reads keys and keeps the status line
#include "tools/xmplay/live_player.h"

#include "engine/music/song_end.h"
#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/sound/sound_system.h"
#include "tools/xmplay/live_controls.h"
#include "tools/xmplay/module_file.h"
#include "tools/xmplay/render.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace tarn {
namespace {

constexpr int kKeyWaitMs = 50; // the status line's refresh

// The loudest sample of the block the mixer made last, still in its accumulator.
uint32_t LastBlockPeak(const Mixer &mixer)
{
    const int32_t *mixed = mixer.MixBuffer();
    if (!mixed)
        return 0;
    int32_t peak = 0;
    for (uint32_t i = 0; i < mixer.BlockSamples(); ++i)
        peak = std::max(peak, std::abs(mixed[i] >> 10));
    return static_cast<uint32_t>(std::min(peak, 32768));
}

class LiveSession {
public:
    LiveSession(SoundSystem &sound, WatchedModule &song, int32_t slot)
        : sound(sound)
        , song(song)
        , slot(slot)
    {
    }

    // Acts on one key; false when the player should stop.
    bool Apply(PlayerAction action)
    {
        std::lock_guard lock(sound.mutex);
        switch (action) {
        case PlayerAction::Quit:
            return false;
        case PlayerAction::TogglePause:
            // A paused module leaves its slot empty: the mixer neither ticks nor mixes it, and it
            // goes on from the same sample when it is back (the slot is the one it left).
            paused = !paused;
            if (paused) {
                samplesToTick = sound.mixer->SamplesToTick(slot);
                sound.mixer->Detach(slot);
            } else {
                slot = sound.mixer->Attach(song);
                sound.mixer->SetSamplesToTick(slot, samplesToTick);
            }
            return true;
        case PlayerAction::PreviousOrder:
        case PlayerAction::NextOrder: {
            // The jump waits for the next row, as a position jump effect does; a second key
            // before then moves on from the pending target.
            const uint32_t from = song.jumpPosition >= 0 ? uint32_t(song.jumpPosition) : song.position;
            const int32_t step = action == PlayerAction::NextOrder ? 1 : -1;
            song.jumpPosition = int32_t(OrderJumpTarget(from, step, song.songLength));
            song.watch.ForgetPlayedRows();
            return true;
        }
        default:
            return true;
        }
    }

    PlayStatus Status(uint64_t totalFrames)
    {
        std::lock_guard lock(sound.mutex);
        PlayStatus status;
        status.position = song.position;
        status.songLength = song.songLength;
        status.pattern = song.orders[song.position];
        status.row = song.row > 0 ? song.row - 1 : 0; // the row counter has moved past the row playing
        status.patternRows = song.patternRows;
        status.speed = song.speed;
        status.bpm = song.bpm;
        status.elapsedFrames = song.watch.Ended() ? song.watch.EndFrame() : song.watch.Frames();
        status.totalFrames = totalFrames;
        status.rate = sound.sampleRate;
        status.peak = paused ? 0 : LastBlockPeak(*sound.mixer);
        status.paused = paused;
        return status;
    }

    bool SongOver(uint64_t capFrames)
    {
        std::lock_guard lock(sound.mutex);
        return song.watch.Ended() || song.watch.Frames() >= capFrames;
    }

    void Detach()
    {
        std::lock_guard lock(sound.mutex);
        sound.mixer->Detach(slot);
    }

private:
    SoundSystem &sound;
    WatchedModule &song;
    int32_t slot;
    bool paused = false;
    uint32_t samplesToTick = 0; // of the paused module's slot when it left it
};

int Fail(SoundSystem &sound, const std::string &line)
{
    std::fprintf(stderr, "xmplay: %s\n", line.c_str());
    SoundShutdown(sound);
    return 1;
}

} // namespace

bool CheckModule(const std::string &path, std::string &refusal)
{
    XmModule module;
    if (!LoadModuleFile(path, module, refusal))
        return false;
    XmFree(module);
    return true;
}

int PlayLive(AudioDevice &device, System &system, const std::string &path, const LiveSettings &settings)
{
    SoundSystem sound;
    if (!SoundInit(sound, device, system)) {
        const std::string reason = sound.refusals.empty() ? "the audio device cannot be opened" : sound.refusals[0];
        return Fail(sound, reason + "; try --render OUT.wav");
    }
    WatchedModule song(settings.loops);
    std::string refusal;
    if (!LoadModuleFile(path, song, refusal))
        return Fail(sound, refusal);
    const RenderSettings limit { sound.sampleRate, false, false, settings.loops, settings.seconds };
    const uint64_t capFrames = RenderFrameLimit(limit);
    const uint64_t totalFrames = MeasureSongFrames(path, sound.mixerFlags, sound.sampleRate, settings.loops, capFrames);
    int32_t slot = -1;
    {
        std::lock_guard lock(sound.mutex);
        slot = AttachPlayer(*sound.mixer, song);
    }
    if (slot < 0) {
        XmFree(song);
        return Fail(sound, path + ": the module cannot be played");
    }

    LiveSession session(sound, song, slot);
    {
        KeyReader keys;
        while (!session.SongOver(capFrames)) {
            if (!session.Apply(ActionForKey(keys.Read(kKeyWaitMs))))
                break;
            if (settings.status) {
                std::fprintf(settings.status, "\r%s\x1b[K", FormatStatus(session.Status(totalFrames)).c_str());
                std::fflush(settings.status);
            }
        }
    }
    if (settings.status)
        std::fputc('\n', settings.status);
    // The two halves of the device's buffer still hold the song's last eighth of a second.
    std::this_thread::sleep_for(std::chrono::milliseconds(125));
    SoundStop(sound);
    session.Detach();
    XmFree(song);
    SoundShutdown(sound);
    return 0;
}

} // namespace tarn
