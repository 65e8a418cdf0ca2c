// xm_player.h -- the XM player: rows, notes and instruments, envelopes, auto-vibrato, fade-out,
// order advance and jumps, and the effect commands, one tick at a time
#pragma once

#include "engine/music/xm_module.h"

#include <cstdint>

namespace tarn {

// One tick of `module`: a row on its first tick, the effects' per-tick actions on the others,
// then envelopes. The module's mixer client runs it where the tick falls (xm_mixing.h).
void PlayerTick(XmModule &module);

// The steps of a tick.
void ProcessRow(XmModule &module);
void AdvanceRow(XmModule &module);
void JumpTo(XmModule &module, uint32_t position, uint32_t row);
void UpdateEnvelopes(XmModule &module);
void RetriggerNote(const XmModule &module, XmChannel &channel);

// The period of `note` (clamped to 0..118) with `finetune` in 1/128 semitone: linear (64 units a
// semitone, 7744 at note 0) or Amiga periods from the eighth-semitone table.
int32_t NotePeriod(const XmModule &module, int32_t note, int32_t finetune);
// The vibrato waveforms, -256..256 over positions 0..255: 0 sine, 1 square, 2 ramp down, 3 ramp
// up (only the low two bits of `type` count).
int32_t Waveform(uint8_t position, uint8_t type);

// The effects (xm_effects.cpp): the volume column's and the effect's row actions, and the
// per-tick actions of every channel.
void VolumeColumnRow(XmChannel &channel, uint8_t volume);
void RowEffect(XmModule &module, XmChannel &channel, bool hasNote);
void TickEffects(XmModule &module);

// Effect type numbers: the hex digits 0-F, then the letters.
constexpr uint8_t kXmEffectArpeggio = 0x0;
constexpr uint8_t kXmEffectPortaUp = 0x1;
constexpr uint8_t kXmEffectPortaDown = 0x2;
constexpr uint8_t kXmEffectTonePorta = 0x3;
constexpr uint8_t kXmEffectVibrato = 0x4;
constexpr uint8_t kXmEffectTonePortaVolumeSlide = 0x5;
constexpr uint8_t kXmEffectVibratoVolumeSlide = 0x6;
constexpr uint8_t kXmEffectTremolo = 0x7;
constexpr uint8_t kXmEffectPan = 0x8;
constexpr uint8_t kXmEffectSampleOffset = 0x9;
constexpr uint8_t kXmEffectVolumeSlide = 0xA;
constexpr uint8_t kXmEffectPositionJump = 0xB;
constexpr uint8_t kXmEffectVolume = 0xC;
constexpr uint8_t kXmEffectPatternBreak = 0xD;
constexpr uint8_t kXmEffectExtended = 0xE; // the command is the parameter's high nibble
constexpr uint8_t kXmEffectSpeedTempo = 0xF;
constexpr uint8_t kXmEffectGlobalVolume = 16; // G
constexpr uint8_t kXmEffectGlobalSlide = 17; // H
constexpr uint8_t kXmEffectKeyOff = 20; // K
constexpr uint8_t kXmEffectEnvelopePosition = 21; // L
constexpr uint8_t kXmEffectPanSlide = 25; // P
constexpr uint8_t kXmEffectMultiRetrig = 27; // R
constexpr uint8_t kXmEffectTremor = 29; // T
constexpr uint8_t kXmEffectExtraFine = 33; // X
constexpr uint8_t kXmNoEffect = 255;

// The commands of effect E (Exy: x the command, y its parameter) and of effect X.
constexpr uint8_t kXmExtendedFinePortaUp = 0x1;
constexpr uint8_t kXmExtendedFinePortaDown = 0x2;
constexpr uint8_t kXmExtendedGlissando = 0x3;
constexpr uint8_t kXmExtendedVibratoControl = 0x4;
constexpr uint8_t kXmExtendedFinetune = 0x5;
constexpr uint8_t kXmExtendedPatternLoop = 0x6;
constexpr uint8_t kXmExtendedTremoloControl = 0x7;
constexpr uint8_t kXmExtendedRetrigger = 0x9;
constexpr uint8_t kXmExtendedFineVolumeUp = 0xA;
constexpr uint8_t kXmExtendedFineVolumeDown = 0xB;
constexpr uint8_t kXmExtendedNoteCut = 0xC;
constexpr uint8_t kXmExtendedNoteDelay = 0xD;
constexpr uint8_t kXmExtendedPatternDelay = 0xE;
constexpr uint8_t kXmExtraFinePortaUp = 0x1; // X1y
constexpr uint8_t kXmExtraFinePortaDown = 0x2; // X2y
constexpr uint8_t kXmExtraFineSurround = 0xF; // XFA

} // namespace tarn
