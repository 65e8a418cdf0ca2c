// song_end.h -- where a song ends: the first return to a row it has played, or a stop on a row
#pragma once

#include "engine/music/xm_module.h"

#include <bitset>
#include <cstdint>
#include <memory>

namespace tarn {

class Mixer;

// How a watched song ended, if it did.
enum class SongEndKind : uint8_t {
    Playing, // no end seen yet
    Repeat, // a row already played was read again
    Stop, // speed 0: the song holds its row for ever
    Limit, // the frame limit came first
};

// Watches the ticks of one playing module and counts the output frames they stand for. Call
// BeforeTick and AfterTick around every PlayerTick. A round ends when the song reads a row (song
// position and row) that it has played in that round, repeats of a pattern loop aside; after
// `rounds` rounds the song ends there. A row read at speed 0 ends the song at once: it would hold
// for ever.
class SongEndWatch {
public:
    explicit SongEndWatch(uint32_t rounds = 1);

    void BeforeTick(const XmModule &module);
    // `samplesPerFrame` converts the module's tick length (output samples) into frames: 2 for a
    // stereo mixer, 1 for mono.
    void AfterTick(const XmModule &module, uint32_t samplesPerFrame);
    // Starts the current round afresh, keeping the frame count: after a jump made by hand the rows
    // played so far no longer tell where the song ends.
    void ForgetPlayedRows();

    bool Ended() const { return end != SongEndKind::Playing; }
    SongEndKind End() const { return end; }
    // The output frame at which the song ended: where the tick that read the repeated or held row
    // started. Valid once Ended().
    uint64_t EndFrame() const { return endFrame; }
    // Output frames from the song's start to the start of the next tick.
    uint64_t Frames() const { return frames; }
    uint32_t Round() const { return round; }

private:
    std::unique_ptr<std::bitset<256 * 256>> played;
    uint32_t rounds;
    uint32_t round = 1;
    bool rowTick = false;
    uint32_t lastPosition = UINT32_MAX;
    uint64_t frames = 0;
    uint64_t endFrame = 0;
    SongEndKind end = SongEndKind::Playing;
};

// A module whose song end is watched while it plays in a mixer: every tick goes through the
// watch. Attach it with AttachPlayer as any module.
struct WatchedModule : XmModule {
    explicit WatchedModule(uint32_t rounds = 1)
        : watch(rounds)
    {
    }
    // The player's tick with the watch around it.
    uint32_t Tick() override;

    SongEndWatch watch;
};

struct SongLength {
    uint64_t frames = 0; // output frames at the mixer's rate up to the end
    SongEndKind end = SongEndKind::Playing;
};

// Plays the loaded `module` tick by tick without mixing, from its start, until its song ends after
// `rounds` rounds or `maxFrames` frames have passed; the module is left attached to nothing and
// must be loaded afresh before it is played. Frames are counted at the mixer's rate and format.
SongLength PlayToEnd(Mixer &mixer, XmModule &module, uint32_t rounds, uint64_t maxFrames);

} // namespace tarn
