// xm_player.h -- the XM player: rows, notes and instruments, envelopes, auto-vibrato, fade-out,
// order advance and jumps, and the effect commands, one tick at a time inside the mixer
#pragma once

#include "engine/music/xm_module.h"

#include <cstdint>

namespace tarn {

class Mixer;

// One tick of the mixer's `currentPlayer`: a row on its first tick, the effects' per-tick actions
// on the others, then envelopes. MixBlock calls it where the tick falls; hand it to
// Mixer::AttachPlayer.
void PlayerTick(Mixer &mixer);
// Starts `module` in the first free slot of `mixer` (Mixer::AttachPlayer with PlayerTick).
int32_t AttachPlayer(Mixer &mixer, XmModule &module);

// The steps of a tick, each on the mixer's `currentPlayer`.
void ProcessRow(Mixer &mixer);
void AdvanceRow(Mixer &mixer);
void JumpTo(Mixer &mixer, uint32_t position, uint32_t row);
void UpdateEnvelopes(Mixer &mixer);
void RetriggerNote(Mixer &mixer, XmChannel &channel);

// The period of `note` (clamped to 0..118) with `finetune` in 1/128 semitone: linear (64 units a
// semitone, 7744 at note 0) or Amiga periods from the eighth-semitone table.
int32_t NotePeriod(const XmModule &module, int32_t note, int32_t finetune);
// The vibrato waveforms, -256..256 over positions 0..255: 0 sine, 1 square, 2 ramp down, 3 ramp
// up (only the low two bits of `type` count).
int32_t Waveform(const Mixer &mixer, uint8_t position, uint8_t type);

// The effects (xm_effects.cpp): the volume column's and the effect's row actions, and the
// per-tick actions of every channel.
void VolumeColumnRow(Mixer &mixer, XmChannel &channel, uint8_t volume);
void RowEffect(Mixer &mixer, XmChannel &channel, bool hasNote);
void TickEffects(Mixer &mixer);

// Effect type numbers beyond the hex digits.
constexpr uint8_t kXmEffectGlobalVolume = 16; // G
constexpr uint8_t kXmEffectGlobalSlide = 17; // H
constexpr uint8_t kXmEffectKeyOff = 20; // K
constexpr uint8_t kXmEffectEnvelopePosition = 21; // L
constexpr uint8_t kXmEffectPanSlide = 25; // P
constexpr uint8_t kXmEffectMultiRetrig = 27; // R
constexpr uint8_t kXmEffectTremor = 29; // T
constexpr uint8_t kXmEffectExtraFine = 33; // X
constexpr uint8_t kXmNoEffect = 255;

} // namespace tarn
