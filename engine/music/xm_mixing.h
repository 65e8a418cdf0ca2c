// xm_mixing.h -- the XM mixing law: a channel's period, pan and volume turned into the rate, pan
// and loudness the mixer mixes; the frequency and vibrato tables; the tempo in output samples;
// and the start of playback in a mixer slot
#pragma once

#include "engine/music/xm_module.h"

#include <array>
#include <cstdint>

namespace tarn {

class Mixer;

constexpr uint32_t kEmptyPatternBytes = 64; // 64 empty rows of one 0 byte each
constexpr uint32_t kFreqTableEntries = 768;
constexpr uint32_t kWaveTableEntries = 256;

// The block every pattern without data (or an order naming no pattern) plays: 64 empty rows.
const uint8_t *XmEmptyPattern();
// FREQ[i] = 535232 × 2^(−i/768): the linear table's frequencies in Hz for one octave.
const std::array<uint32_t, kFreqTableEntries> &XmFrequencyTable();
// 256 × sin(k × π / 128), truncated toward zero; the player's sine waveform.
const std::array<int16_t, kWaveTableEntries> &XmWaveTable();

// Output samples per player tick at `bpm` beats per minute (at least one frame's worth), for a
// mixer of `outputRate` Hz and format `formatFlags` (MIXER_STEREO counts both samples of a frame).
uint32_t PlayerTickSamples(uint32_t outputRate, uint32_t bpm, uint32_t formatFlags);

// The channel's pitch in Hz: its period with glissando rounding and both vibratos, clamped to the
// table's range, then looked up (linear table or Amiga periods, by `modeFlags`).
uint32_t ChannelFrequency(const XmChannel &channel, uint8_t modeFlags);
// The channel's pan 0..256: its own pan swung by the envelope within the room it leaves on its
// side; the centre for surround and mono output.
uint32_t ChannelPan(const XmChannel &channel, bool stereo);
// The channel's loudness, 65536 at full scale: note volume with tremolo, then fade-out, envelope
// and `globalVolume`, each a fraction of 64 (fade-out of 65536).
uint32_t ChannelLevel(const XmChannel &channel, uint32_t globalVolume);

// Points the module at the pattern order entry `position` names; a missing pattern plays the
// empty pattern block.
void TakePattern(XmModule &module, uint32_t position);

// Starts playback of a loaded module in the first free slot of `mixer`: the playback state is
// reset to the song's start and the first tick runs before the first sample is mixed. The slot
// 0..7, or -1 when the module is already playing, was not loaded, or every slot is taken (the
// module then stays marked as playing). Caller holds the sound mutex.
int32_t AttachPlayer(Mixer &mixer, XmModule &module);
// The position, its pattern number and the next row of `module`; false, with nothing written, when
// it is in no mixer slot. Caller holds the sound mutex.
bool GetPlayerPosition(const XmModule &module, uint32_t &position, uint32_t &pattern, uint32_t &row);
// Stores `volume`, clamped to 0..64, as the global volume of `module`; nothing when it is in no
// mixer slot. Safe without the sound mutex: one atomic store.
void SetPlayerVolume(XmModule &module, int32_t volume);
// Takes the module out of its mixer slot; it is no longer playing. Caller holds the sound mutex.
void DetachPlayer(Mixer &mixer, XmModule &module);

} // namespace tarn
