// render.h -- a module rendered to a WAV file without an audio device, as fast as the mixer goes
#pragma once

#include "engine/music/song_end.h"

#include <cstdint>
#include <functional>
#include <string>

namespace tarn {

// No song is rendered or measured past this length: a WAV file holds at most 4 GiB, and a song
// that never repeats a row (an endless pattern loop) must still end.
constexpr double kLongestSongSeconds = 3 * 3600.0;

struct RenderSettings {
    uint32_t rate = 44100;
    bool mono = false;
    bool eightBit = false;
    uint32_t loops = 1; // rounds of the song
    double seconds = 0; // a cap; 0: none
};

// The cap in output frames: --seconds when given, else the longest song.
uint64_t RenderFrameLimit(const RenderSettings &settings);
// The mixer's format bits for the settings.
uint32_t RenderMixerFlags(const RenderSettings &settings);

// The length in output frames of the song in `modulePath` when a mixer of `mixerFlags` at `rate`
// plays it for `loops` rounds, at most `maxFrames`; 0 when the module cannot be loaded. The song is
// loaded afresh for it, so a module already playing is left as it is.
uint64_t MeasureSongFrames(
    const std::string &modulePath, uint32_t mixerFlags, uint32_t rate, uint32_t loops, uint64_t maxFrames);

struct RenderResult {
    bool ok = false;
    std::string error; // one line when !ok
    uint64_t frames = 0; // frames written
    SongEndKind end = SongEndKind::Playing; // Limit also when --seconds cut the song
};

// Called now and then with the frames written so far and the song's total (the same for every
// call of one render).
using RenderProgress = std::function<void(uint64_t done, uint64_t total)>;

// Loads `modulePath` and writes the song to `wavPath` until it ends (see SongEndWatch) after
// `settings.loops` rounds or reaches the frame limit. With `progress`, the song is first measured
// so that the total is known.
RenderResult RenderToWav(const std::string &modulePath, const std::string &wavPath, const RenderSettings &settings,
    const RenderProgress &progress = nullptr);

} // namespace tarn
