// song_end.cpp -- the song-end watch, the watched player tick and the length of a song
#include "engine/music/song_end.h"

#include "engine/music/xm_mixing.h"
#include "engine/music/xm_player.h"
#include "engine/sound/mixer.h"

namespace tarn {

SongEndWatch::SongEndWatch(uint32_t rounds)
    : played(std::make_unique<std::bitset<256 * 256>>())
    , rounds(rounds == 0 ? 1 : rounds)
{
}

void SongEndWatch::BeforeTick(const XmModule &module) { rowTick = module.tickCounter == 0; }

void SongEndWatch::AfterTick(const XmModule &module, uint32_t samplesPerFrame)
{
    const uint64_t tickStart = frames;
    // The mixer mixes the tick at the length the tick itself left (a tempo change on a row counts
    // from that row's first tick), so the frames are counted after the tick.
    frames += module.tickSamples / samplesPerFrame;
    if (!rowTick || Ended())
        return;
    // The row counter has already moved past the row just read.
    const uint32_t position = module.position, row = module.row - 1;
    // While a pattern loop runs, its pattern's rows come round again (the flag stays set until the
    // next pattern starts); that is not the song repeating.
    const bool loopRepeat = position == lastPosition && (module.modeFlags & XM_LOOP_PENDING);
    const size_t key = (position & 255) * 256 + (row & 255);
    lastPosition = position;
    if (played->test(key) && !loopRepeat) {
        if (round >= rounds) {
            end = SongEndKind::Repeat;
            endFrame = tickStart;
            return;
        }
        ++round;
        played->reset();
    }
    played->set(key);
    if (module.speed == 0) {
        end = SongEndKind::Stop;
        endFrame = tickStart;
    }
}

void SongEndWatch::ForgetPlayedRows()
{
    played->reset();
    lastPosition = UINT32_MAX;
}

uint32_t WatchedModule::Tick()
{
    watch.BeforeTick(*this);
    PlayerTick(*this);
    watch.AfterTick(*this, (outputFormat & MIXER_STEREO) ? 2 : 1);
    return tickSamples;
}

SongLength PlayToEnd(Mixer &mixer, XmModule &module, uint32_t rounds, uint64_t maxFrames)
{
    if (AttachPlayer(mixer, module) < 0)
        return {};
    SongEndWatch watch(rounds);
    const uint32_t samplesPerFrame = (mixer.FormatFlags() & MIXER_STEREO) ? 2 : 1;
    while (!watch.Ended() && watch.Frames() < maxFrames) {
        watch.BeforeTick(module);
        PlayerTick(module);
        watch.AfterTick(module, samplesPerFrame);
    }
    DetachPlayer(mixer, module);
    if (!watch.Ended())
        return { maxFrames, SongEndKind::Limit };
    return { watch.EndFrame(), watch.End() };
}

} // namespace tarn
