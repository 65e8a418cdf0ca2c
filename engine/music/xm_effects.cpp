// xm_effects.cpp -- the volume column and the effect commands: row actions on a row's first tick,
// per-tick actions on the others, with the parameter memories and limits of FastTracker 2
#include "engine/music/xm_player.h"

#include <algorithm>

namespace tarn {
namespace {

// Periods are kept within this range whatever the slides do, so that a long slide cannot
// overflow; the pitch lookup (xm_mixing.cpp) clamps far inside it.
constexpr int32_t kPeriodLimit = 1 << 20;

int32_t High(uint8_t param) { return param >> 4; }
int32_t Low(uint8_t param) { return param & 15; }

int32_t MaxPeriod(const XmModule &module, int32_t linearMax)
{
    return (module.modeFlags & XM_LINEAR) ? linearMax : 29024;
}
int32_t MinPeriod(const XmModule &module, int32_t linearMin) { return (module.modeFlags & XM_LINEAR) ? linearMin : 28; }

// Portamento up lowers the period and limits it from above only (the pitch lookup applies the lower
// bound); portamento down the other way round. FastTracker 2's limits as they stand.
void SlideUp(const XmModule &module, XmChannel &channel, int32_t amount, int32_t linearMax)
{
    channel.period = std::max(channel.period - amount, -kPeriodLimit);
    channel.period = std::min(channel.period, MaxPeriod(module, linearMax));
}
void SlideDown(const XmModule &module, XmChannel &channel, int32_t amount, int32_t linearMin)
{
    channel.period = std::min(channel.period + amount, kPeriodLimit);
    channel.period = std::max(channel.period, MinPeriod(module, linearMin));
}

// 5, 6, A and P: 0 keeps the amount, x0 slides up, 0y down; with both nibbles set the amount
// is kept.
void SlideParameter(int8_t &amount, uint8_t param)
{
    if (param == 0) {
        return;
    }
    if (High(param) == 0) {
        amount = static_cast<int8_t>(-Low(param));
    } else if (Low(param) == 0) {
        amount = static_cast<int8_t>(High(param));
    }
}

// Volume slides wrap in 8 bits: a result that went below zero (128 and above) is 0.
void SlideVolume(XmChannel &channel, int8_t amount)
{
    const uint8_t result = static_cast<uint8_t>(channel.volume + amount);
    channel.volume = result >= 128 ? 0 : std::min<uint8_t>(result, 64);
}

// Moves the period toward the tone portamento's target; true once it is reached.
bool TonePortamento(XmChannel &channel)
{
    const int32_t speed = 4 * channel.portaSpeed;
    if (channel.period > channel.portaTarget) {
        channel.period -= speed;
        if (channel.period <= channel.portaTarget) {
            channel.period = channel.portaTarget;
            return true;
        }
    } else {
        channel.period += speed;
        if (channel.period >= channel.portaTarget) {
            channel.period = channel.portaTarget;
            return true;
        }
    }
    return false;
}

void Vibrato(const XmModule &module, XmChannel &channel)
{
    channel.vibratoPos = static_cast<uint8_t>(channel.vibratoPos + 4 * channel.vibratoSpeed);
    channel.vibratoOffset
        = static_cast<int16_t>((Waveform(channel.vibratoPos, module.vibratoControl) * channel.vibratoDepth) >> 5);
}

void Tremolo(const XmModule &module, XmChannel &channel)
{
    channel.tremoloPos = static_cast<uint8_t>(channel.tremoloPos + 4 * channel.tremoloSpeed);
    channel.tremoloOffset
        = static_cast<int16_t>((Waveform(channel.tremoloPos, module.tremoloControl) * channel.tremoloDepth) >> 6);
}

// E4x and E7x: bit 2 kept, the waveform code translated (1 ramp down, 2 square, 3 sine).
uint8_t WaveControl(int32_t x)
{
    constexpr uint8_t kCodes[4] = { 0, 2, 1, 0 };
    return static_cast<uint8_t>((x & 4) + kCodes[x & 3]);
}

// Multi retrigger's volume change by the low nibble of its parameter.
uint8_t RetrigVolume(uint8_t volume, uint8_t change)
{
    int32_t v = volume;
    // clang-format off
    switch (change) {
    case 1: v -= 1; break;   case 9: v += 1; break;
    case 2: v -= 2; break;   case 10: v += 2; break;
    case 3: v -= 4; break;   case 11: v += 4; break;
    case 4: v -= 8; break;   case 12: v += 8; break;
    case 5: v -= 16; break;  case 13: v += 16; break;
    case 6: v = 2 * v / 3; break;
    case 14: v = (3 * v) >> 1; break;
    case 7: v >>= 1; break;
    case 15: v *= 2; break;
    default: break;
    }
    // clang-format on
    return static_cast<uint8_t>(std::clamp(v, 0, 64));
}

// R retriggers every `retrigInterval` ticks counted from the row's first tick (an interval of 0
// counts as 1): `countdown` holds the ticks left to the next retrigger.
void MultiRetrigger(const XmModule &module, XmChannel &channel)
{
    channel.retrigCounter = 0;
    RetriggerNote(module, channel);
    channel.volume = RetrigVolume(channel.volume, channel.retrigVolume);
    channel.countdown = std::max<uint8_t>(channel.retrigInterval, 1);
}

void Tremor(XmChannel &channel)
{
    if (channel.tremorPhase == 0) {
        if (channel.tremorCounter < channel.tremorOn) {
            ++channel.tremorCounter;
        }
        if (channel.tremorCounter >= channel.tremorOn) {
            channel.tremorPhase = 1;
            channel.flags |= CHANNEL_MUTED;
            channel.tremorCounter = 0;
        }
    } else {
        if (channel.tremorCounter < channel.tremorOff) {
            ++channel.tremorCounter;
        }
        if (channel.tremorCounter >= channel.tremorOff) {
            channel.tremorPhase = 0;
            channel.flags &= ~CHANNEL_MUTED;
            channel.tremorCounter = 0;
        }
    }
}

// L: puts the volume envelope and then the panning envelope at tick `t`, whether they are on or
// not. Past the last point the envelope holds the last point's value, as an envelope's end does;
// a tick before the first point counts as the first point.
void SetEnvelopePosition(const std::array<XmEnvelopePoint, kXmEnvelopePoints> &points, uint8_t count, uint32_t t,
    uint16_t &tick, uint16_t &next, uint8_t &segment, int32_t &value, int32_t &slope, uint8_t &out)
{
    if (count == 0) {
        return;
    }
    auto pointTick = [&](uint32_t i) -> int32_t { return static_cast<uint16_t>(points[i].tick); };
    auto pointValue = [&](uint32_t i) -> int32_t { return std::clamp<int32_t>(points[i].value, 0, 64); };
    uint32_t i = 0;
    while (i < count && pointTick(i) <= int32_t(t)) {
        ++i;
    }
    if (i == 0) {
        t = static_cast<uint32_t>(pointTick(0));
        i = 1;
    }
    if (i >= count) {
        // Held on the last point: the next tick reaches it again.
        segment = static_cast<uint8_t>(count - 2);
        next = static_cast<uint16_t>(pointTick(count - 1));
        tick = static_cast<uint16_t>(next - 1);
        slope = 0;
        value = pointValue(count - 1) << 16;
        out = static_cast<uint8_t>(pointValue(count - 1));
        return;
    }
    const int32_t span = std::max(pointTick(i) - pointTick(i - 1), 1);
    tick = static_cast<uint16_t>(t);
    segment = static_cast<uint8_t>(i - 1);
    next = static_cast<uint16_t>(pointTick(i));
    slope = ((pointValue(i) - pointValue(i - 1)) * 65536) / span;
    value = (pointValue(i - 1) << 16) + (int32_t(t) - pointTick(i - 1)) * slope;
    value = std::clamp(value, 0, 64 << 16);
    out = static_cast<uint8_t>(value >> 16);
}

// E1x and E2x: one slide on the row; a parameter of 0 takes the last one. The limits are 7744
// and 65, one beyond those of 1xx and 2xx.
void FinePortamento(XmModule &module, XmChannel &channel, uint8_t command, int32_t x)
{
    if (command == kXmExtendedFinePortaUp) {
        if (x != 0) {
            channel.finePortaUp = static_cast<uint8_t>(x);
        }
        SlideUp(module, channel, 4 * channel.finePortaUp, 7744);
    } else {
        if (x != 0) {
            channel.finePortaDown = static_cast<uint8_t>(x);
        }
        SlideDown(module, channel, 4 * channel.finePortaDown, 65);
    }
}

// EAx and EBx: one volume step on the row; a parameter of 0 takes the last one.
void FineVolume(XmChannel &channel, uint8_t command, int32_t x)
{
    if (command == kXmExtendedFineVolumeUp) {
        if (x != 0) {
            channel.fineVolumeUp = static_cast<uint8_t>(x);
        }
        channel.volume = static_cast<uint8_t>(std::min(channel.volume + channel.fineVolumeUp, 64));
    } else {
        if (x != 0) {
            channel.fineVolumeDown = static_cast<uint8_t>(x);
        }
        channel.volume = static_cast<uint8_t>(std::max(channel.volume - channel.fineVolumeDown, 0));
    }
}

// The E commands that act on the row alone (E0x, E8x and EFx do nothing).
void ExtendedOnRow(XmModule &module, XmChannel &channel, uint8_t command, int32_t x)
{
    switch (command) {
    case kXmExtendedFinePortaUp:
    case kXmExtendedFinePortaDown:
        FinePortamento(module, channel, command, x);
        break;
    case kXmExtendedGlissando:
        if (x == 1) {
            module.modeFlags |= XM_GLISSANDO;
        } else {
            module.modeFlags &= static_cast<uint8_t>(~XM_GLISSANDO);
        }
        break;
    case kXmExtendedVibratoControl:
        module.vibratoControl = WaveControl(x);
        break;
    case kXmExtendedFinetune:
        channel.finetune = static_cast<int8_t>(x);
        channel.period = channel.portaTarget = NotePeriod(module, channel.note + channel.relativeNote, x);
        break;
    case kXmExtendedTremoloControl:
        module.tremoloControl = WaveControl(x);
        break;
    case kXmExtendedFineVolumeUp:
    case kXmExtendedFineVolumeDown:
        FineVolume(channel, command, x);
        break;
    case kXmExtendedPatternDelay:
        module.tickCounter += static_cast<uint32_t>(x) * module.speed; // the speed before this row's F
        break;
    default:
        break;
    }
}

// E6x: E60 marks the loop's row; E6x with x > 0 starts a loop of x repeats unless one runs. True
// when the jump back is to be made on the next tick.
bool PatternLoopRow(XmModule &module, int32_t x)
{
    if (x == 0) {
        module.loopRow = static_cast<uint8_t>(module.row);
        return false;
    }
    if (!(module.modeFlags & XM_LOOP_PENDING)) {
        module.loopCount = static_cast<uint8_t>(x);
        module.modeFlags |= XM_LOOP_PENDING;
    }
    return true;
}

// E9x retrigger, ECx note cut and EDx note delay act after x ticks (EDx only on a row with a
// note); with x = 0 they act on the row itself. True when a countdown to a later tick started.
bool CountdownRow(const XmModule &module, XmChannel &channel, uint8_t command, int32_t x, bool hasNote)
{
    if (command == kXmExtendedNoteDelay) {
        if (!hasNote) {
            return false;
        }
        channel.flags |= VOICE_HELD; // note, sample and period are set; the sound waits
    }
    if (x != 0) {
        channel.countdown = static_cast<uint8_t>(x - 1);
        return true;
    }
    if (command == kXmExtendedRetrigger) {
        RetriggerNote(module, channel);
    } else if (command == kXmExtendedNoteCut) {
        channel.volume = 0;
    } else {
        channel.flags &= ~VOICE_HELD;
    }
    return false;
}

void ExtendedRow(XmModule &module, XmChannel &channel, bool hasNote)
{
    const int32_t x = Low(channel.param);
    const uint8_t command = static_cast<uint8_t>(High(channel.param));
    bool runsOn = false;
    if (command == kXmExtendedPatternLoop) {
        runsOn = PatternLoopRow(module, x);
    } else if (command == kXmExtendedRetrigger || command == kXmExtendedNoteCut || command == kXmExtendedNoteDelay) {
        runsOn = CountdownRow(module, channel, command, x, hasNote);
    } else {
        ExtendedOnRow(module, channel, command, x);
    }
    if (!runsOn) {
        channel.effect = kXmNoEffect;
    }
}

void ExtendedTick(XmModule &module, XmChannel &channel)
{
    switch (High(channel.param)) {
    case kXmExtendedPatternLoop:
        if (module.loopCount != 0) {
            --module.loopCount;
            JumpTo(module, module.position, module.loopRow); // the rest of this row's ticks still run
        }
        channel.effect = kXmNoEffect;
        break;
    case kXmExtendedRetrigger:
    case kXmExtendedNoteCut:
    case kXmExtendedNoteDelay:
        if (channel.countdown != 0) {
            --channel.countdown;
            break;
        }
        if (High(channel.param) == kXmExtendedRetrigger) {
            RetriggerNote(module, channel);
        } else if (High(channel.param) == kXmExtendedNoteCut) {
            channel.volume = 0;
        } else {
            channel.flags &= ~VOICE_HELD;
        }
        channel.effect = kXmNoEffect;
        break;
    default:
        break;
    }
}

void SampleOffset(XmChannel &channel)
{
    if (!channel.sample) {
        return;
    }
    if (channel.sample->type & SAMPLE_16BIT) {
        channel.param >>= 1;
    }
    const uint32_t offset = uint32_t(channel.param) * 256;
    if (offset > channel.sample->length) {
        channel.flags = 0;
    }
    channel.posInt = offset;
    channel.posFrac = 0;
}

void ExtraFine(XmModule &module, XmChannel &channel)
{
    const int32_t y = Low(channel.param);
    switch (High(channel.param)) {
    case kXmExtraFinePortaUp:
        if (y != 0) {
            channel.extraFinePortaUp = static_cast<uint8_t>(y);
        }
        SlideUp(module, channel, channel.extraFinePortaUp, 7743);
        break;
    case kXmExtraFinePortaDown:
        if (y != 0) {
            channel.extraFinePortaDown = static_cast<uint8_t>(y);
        }
        SlideDown(module, channel, channel.extraFinePortaDown, 64);
        break;
    case kXmExtraFineSurround:
        if (y == 0xA) {
            channel.flags |= VOICE_SURROUND; // until the next note restarts the channel
        }
        break;
    default:
        break;
    }
}

void VolumeColumnTick(const XmModule &module, XmChannel &channel)
{
    const int32_t x = Low(channel.volumeCommand);
    switch (High(channel.volumeCommand)) {
    case 0x7:
        SlideVolume(channel, channel.volumeColumnSlide);
        break;
    case 0xB:
        Vibrato(module, channel);
        break;
    case 0xD:
        channel.pan = static_cast<int16_t>(std::max(channel.pan - x, 0));
        break;
    case 0xE:
        channel.pan = static_cast<int16_t>(std::min(channel.pan + x, 255));
        break;
    case 0xF:
        if (TonePortamento(channel)) {
            channel.volumeCommand = 0;
        }
        break;
    default:
        break; // 0x51..0x5F and 0xA0..0xAF stay without a per-tick action
    }
}

void EffectTick(XmModule &module, XmChannel &channel)
{
    switch (channel.effect) {
    case kXmEffectArpeggio: {
        channel.arpeggioStep = static_cast<uint8_t>((channel.arpeggioStep + 1) % 3);
        const int32_t offsets[3] = { 0, High(channel.param), Low(channel.param) };
        channel.period
            = NotePeriod(module, channel.note + channel.relativeNote + offsets[channel.arpeggioStep], channel.finetune);
        break;
    }
    case kXmEffectPortaUp:
        SlideUp(module, channel, 4 * channel.portaUpSpeed, 7743);
        break;
    case kXmEffectPortaDown:
        SlideDown(module, channel, 4 * channel.portaDownSpeed, 64);
        break;
    case kXmEffectTonePorta:
        if (TonePortamento(channel)) {
            channel.effect = kXmNoEffect;
        }
        break;
    case kXmEffectVibrato:
        Vibrato(module, channel);
        break;
    case kXmEffectTonePortaVolumeSlide:
        // The volume slides on the tick the target is reached; then both stop.
        if (TonePortamento(channel)) {
            channel.effect = kXmNoEffect;
        }
        SlideVolume(channel, channel.volumeSlide);
        break;
    case kXmEffectVibratoVolumeSlide:
        SlideVolume(channel, channel.volumeSlide);
        Vibrato(module, channel);
        break;
    case kXmEffectTremolo:
        Tremolo(module, channel);
        break;
    case kXmEffectVolumeSlide:
        SlideVolume(channel, channel.volumeSlide);
        break;
    case kXmEffectExtended:
        ExtendedTick(module, channel);
        break;
    case kXmEffectPanSlide:
        channel.pan = static_cast<int16_t>(std::clamp(channel.pan + channel.panSlide, 0, 255));
        break;
    case kXmEffectMultiRetrig:
        if (--channel.countdown == 0) {
            MultiRetrigger(module, channel);
        }
        break;
    case kXmEffectTremor:
        Tremor(channel);
        break;
    default:
        break;
    }
}

// Fxx: takes effect at the end of the row (a speed already sets this row's length). Below 32 a
// speed, from 32 a tempo in BPM.
void SpeedTempoRow(XmModule &module, uint8_t p)
{
    if (module.pendingTempo == 255) {
        module.pendingTempo = 0;
    }
    if (p < 32) {
        module.pendingSpeed = p;
        module.pendingTempo |= 1;
    } else {
        module.pendingBpm = p;
        module.pendingTempo |= 2;
    }
}

// Hxy: the slide runs on the ticks after the row; x0 slides up, 0y down, both set keeps the last.
void GlobalSlideRow(XmModule &module, uint8_t p)
{
    module.globalSlideActive |= 1;
    if (High(p) == 0) {
        module.globalSlide = static_cast<int8_t>(-Low(p));
    } else if (Low(p) == 0) {
        module.globalSlide = static_cast<int8_t>(High(p));
    }
}

// Lxx: both envelopes of the channel's instrument at tick xx.
void EnvelopePositionRow(XmChannel &channel, uint8_t p)
{
    if (!channel.instrument) {
        return;
    }
    const XmInstrument &instrument = *channel.instrument;
    SetEnvelopePosition(instrument.volumeEnvelope, instrument.volumePoints, p, channel.volumeEnvTick,
        channel.volumeEnvNext, channel.volumeSegment, channel.volumeEnvValue, channel.volumeEnvSlope,
        channel.envVolume);
    SetEnvelopePosition(instrument.panningEnvelope, instrument.panningPoints, p, channel.panningEnvTick,
        channel.panningEnvNext, channel.panningSegment, channel.panningEnvValue, channel.panningEnvSlope,
        channel.envPan);
}

// The effects that act on the row alone and are then over; false for the others.
bool RowOnlyEffect(XmModule &module, XmChannel &channel)
{
    const uint8_t p = channel.param;
    switch (channel.effect) {
    case kXmEffectPan:
        channel.pan = p;
        return true;
    case kXmEffectSampleOffset:
        SampleOffset(channel);
        return true;
    case kXmEffectPositionJump:
        module.jumpPosition = p;
        return true;
    case kXmEffectVolume:
        channel.volume = std::min<uint8_t>(p, 64);
        return true;
    case kXmEffectPatternBreak:
        module.breakRow = 10 * High(p) + Low(p);
        return true;
    case kXmEffectGlobalVolume:
        module.globalVolume.store(p, std::memory_order_relaxed); // not limited; G overrides the game's volume
        return true;
    case kXmEffectGlobalSlide:
        GlobalSlideRow(module, p);
        return true;
    case kXmEffectKeyOff:
        channel.flags |= CHANNEL_RELEASED;
        return true;
    case kXmEffectEnvelopePosition:
        EnvelopePositionRow(channel, p);
        return true;
    case kXmEffectExtraFine:
        ExtraFine(module, channel);
        return true;
    default:
        return false;
    }
}

// A speed or depth nibble of a parameter: 0 keeps the one remembered.
void KeepNonZero(uint8_t &memory, int32_t value)
{
    if (value != 0) {
        memory = static_cast<uint8_t>(value);
    }
}

// The effects that act on the ticks after the row: the row takes their parameters, a 0 (or a 0
// nibble) keeping what the channel remembers.
void TakeTickEffectParameters(XmChannel &channel)
{
    const uint8_t p = channel.param;
    switch (channel.effect) {
    case kXmEffectPortaUp:
        KeepNonZero(channel.portaUpSpeed, p);
        break;
    case kXmEffectPortaDown:
        KeepNonZero(channel.portaDownSpeed, p);
        break;
    case kXmEffectTonePorta:
        KeepNonZero(channel.portaSpeed, p);
        break;
    case kXmEffectVibrato:
        KeepNonZero(channel.vibratoDepth, Low(p));
        KeepNonZero(channel.vibratoSpeed, High(p));
        break;
    case kXmEffectTonePortaVolumeSlide:
    case kXmEffectVibratoVolumeSlide:
    case kXmEffectVolumeSlide:
        SlideParameter(channel.volumeSlide, p);
        break;
    case kXmEffectTremolo:
        KeepNonZero(channel.tremoloDepth, Low(p));
        KeepNonZero(channel.tremoloSpeed, High(p));
        break;
    case kXmEffectPanSlide:
        SlideParameter(channel.panSlide, p);
        break;
    case kXmEffectMultiRetrig:
        KeepNonZero(channel.retrigInterval, High(p));
        KeepNonZero(channel.retrigVolume, Low(p));
        channel.retrigCounter = 0;
        channel.countdown = std::max<uint8_t>(channel.retrigInterval, 1);
        break;
    case kXmEffectTremor:
        KeepNonZero(channel.tremorOn, High(p));
        KeepNonZero(channel.tremorOff, Low(p));
        break;
    default:
        break;
    }
}

} // namespace

void VolumeColumnRow(XmChannel &channel, uint8_t v)
{
    const int32_t x = Low(v);
    channel.volumeCommand = 0;
    switch (High(v)) {
    case 0x1:
    case 0x2:
    case 0x3:
    case 0x4:
    case 0x5:
        if (v <= 0x50) {
            channel.volume = static_cast<uint8_t>(v - 0x10);
        } else {
            channel.volumeCommand = v; // 0x51..0x5F: kept, no action
        }
        break;
    case 0x6:
        channel.volumeColumnSlide = static_cast<int8_t>(-x);
        channel.volumeCommand = static_cast<uint8_t>(v + 0x10); // slides down as 0x7x does
        break;
    case 0x7:
        channel.volumeColumnSlide = static_cast<int8_t>(x);
        channel.volumeCommand = v;
        break;
    case 0x8:
        channel.volume = static_cast<uint8_t>(std::max(channel.volume - x, 0));
        break;
    case 0x9:
        channel.volume = static_cast<uint8_t>(std::min(channel.volume + x, 64));
        break;
    case 0xA:
        if (x != 0) {
            channel.vibratoSpeed = static_cast<uint8_t>(x);
        }
        channel.volumeCommand = v;
        break;
    case 0xB:
        if (x != 0) {
            channel.vibratoDepth = static_cast<uint8_t>(x);
        }
        channel.volumeCommand = v;
        break;
    case 0xC:
        channel.pan = static_cast<int16_t>(17 * x);
        break;
    case 0xD:
    case 0xE:
        channel.volumeCommand = v;
        break;
    case 0xF:
        if (x != 0) {
            channel.portaSpeed = static_cast<uint8_t>(16 * x);
        }
        channel.volumeCommand = v;
        break;
    default:
        break;
    }
}

void RowEffect(XmModule &module, XmChannel &channel, bool hasNote)
{
    switch (channel.effect) {
    case kXmEffectExtended:
        ExtendedRow(module, channel, hasNote);
        return;
    case kXmEffectSpeedTempo:
        SpeedTempoRow(module, channel.param);
        return;
    default:
        break;
    }
    if (RowOnlyEffect(module, channel)) {
        channel.effect = kXmNoEffect;
        return;
    }
    TakeTickEffectParameters(channel);
}

void TickEffects(XmModule &module)
{
    if (module.globalSlideActive & 1) {
        // A result above 127 went below zero (or G had set a large value): 0.
        const uint32_t volume
            = module.globalVolume.load(std::memory_order_relaxed) + uint32_t(int32_t(module.globalSlide));
        module.globalVolume.store(volume > 127 ? 0 : std::min(volume, 64u), std::memory_order_relaxed);
    }
    for (uint32_t c = 0; c < module.channelCount; ++c) {
        XmChannel &channel = module.channels[c];
        if (!(channel.flags & VOICE_ACTIVE)) {
            continue;
        }
        if (channel.volumeCommand != 0) {
            VolumeColumnTick(module, channel);
        }
        if (channel.effect != kXmNoEffect) {
            EffectTick(module, channel);
        }
    }
}

} // namespace tarn
