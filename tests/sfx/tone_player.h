// tone_player.h -- a stand-in music player for the sound calls' tests: a module of one channel
// playing a looped square wave, moving one row per tick
#pragma once

#include "engine/music/sound_calls.h"

namespace tarn {

constexpr int kToneRowsPerPattern = 4;

// Loads files that start with "TONE" (anything else is refused), attaches to the first free slot
// with ticks of 125 BPM, and on every tick moves one row on (kToneRowsPerPattern rows to an order
// entry) and changes the channel's volume, so that the tick timing shows in the output.
const MusicPlayer &TonePlayer();

// How often the stand-in's load ran.
int ToneLoads();

} // namespace tarn
