// xm_effects.cpp -- the volume column and the effect commands: row actions on a row's first tick,
// per-tick actions on the others, with the parameter memories and limits of FastTracker 2
#include "engine/music/xm_player.h"

#include "engine/sound/mixer.h"

#include <algorithm>

namespace tarn {
namespace {

// Periods are kept within this range whatever the slides do, so that a long slide cannot
// overflow; the mixer clamps far inside it.
constexpr int32_t kPeriodLimit = 1 << 20;

int32_t High(uint8_t param) { return param >> 4; }
int32_t Low(uint8_t param) { return param & 15; }

int32_t MaxPeriod(const XmModule &module, int32_t linearMax)
{
    return (module.modeFlags & XM_LINEAR) ? linearMax : 29024;
}
int32_t MinPeriod(const XmModule &module, int32_t linearMin) { return (module.modeFlags & XM_LINEAR) ? linearMin : 28; }

// Portamento up lowers the period and limits it from above only (the mixer applies the lower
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

void Vibrato(const Mixer &mixer, const XmModule &module, XmChannel &channel)
{
    channel.vibratoPos = static_cast<uint8_t>(channel.vibratoPos + 4 * channel.vibratoSpeed);
    channel.vibratoOffset = static_cast<int16_t>(
        (Waveform(mixer, channel.vibratoPos, module.vibratoControl) * channel.vibratoDepth) >> 5);
}

void Tremolo(const Mixer &mixer, const XmModule &module, XmChannel &channel)
{
    channel.tremoloPos = static_cast<uint8_t>(channel.tremoloPos + 4 * channel.tremoloSpeed);
    channel.tremoloOffset = static_cast<int16_t>(
        (Waveform(mixer, channel.tremoloPos, module.tremoloControl) * channel.tremoloDepth) >> 6);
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
void MultiRetrigger(Mixer &mixer, XmChannel &channel)
{
    channel.retrigCounter = 0;
    RetriggerNote(mixer, channel);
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

void ExtendedRow(Mixer &mixer, XmModule &module, XmChannel &channel, bool hasNote)
{
    const int32_t x = Low(channel.param);
    switch (High(channel.param)) {
    case 0x1: // fine portamento up; the limit is 7744, not 7743
        if (x != 0) {
            channel.finePortaUp = static_cast<uint8_t>(x);
        }
        SlideUp(module, channel, 4 * channel.finePortaUp, 7744);
        break;
    case 0x2: // fine portamento down; the limit is 65, not 64
        if (x != 0) {
            channel.finePortaDown = static_cast<uint8_t>(x);
        }
        SlideDown(module, channel, 4 * channel.finePortaDown, 65);
        break;
    case 0x3:
        if (x == 1) {
            module.modeFlags |= XM_GLISSANDO;
        } else {
            module.modeFlags &= static_cast<uint8_t>(~XM_GLISSANDO);
        }
        break;
    case 0x4:
        module.vibratoControl = WaveControl(x);
        break;
    case 0x5:
        channel.finetune = static_cast<int8_t>(x);
        channel.period = channel.portaTarget = NotePeriod(module, channel.note + channel.relativeNote, x);
        break;
    case 0x6:
        if (x == 0) {
            module.loopRow = static_cast<uint8_t>(module.row);
            break;
        }
        if (!(module.modeFlags & XM_LOOP_PENDING)) {
            module.loopCount = static_cast<uint8_t>(x);
            module.modeFlags |= XM_LOOP_PENDING;
        }
        return; // the jump is made on the next tick
    case 0x7:
        module.tremoloControl = WaveControl(x);
        break;
    case 0x9:
        if (x == 0) {
            RetriggerNote(mixer, channel);
            break;
        }
        channel.countdown = static_cast<uint8_t>(x - 1);
        return;
    case 0xA:
        if (x != 0) {
            channel.fineVolumeUp = static_cast<uint8_t>(x);
        }
        channel.volume = static_cast<uint8_t>(std::min(channel.volume + channel.fineVolumeUp, 64));
        break;
    case 0xB:
        if (x != 0) {
            channel.fineVolumeDown = static_cast<uint8_t>(x);
        }
        channel.volume = static_cast<uint8_t>(std::max(channel.volume - channel.fineVolumeDown, 0));
        break;
    case 0xC:
        if (x == 0) {
            channel.volume = 0;
            break;
        }
        channel.countdown = static_cast<uint8_t>(x - 1);
        return;
    case 0xD:
        if (!hasNote) {
            break;
        }
        channel.flags |= VOICE_HELD; // note, sample and period are set; the sound waits
        if (x == 0) {
            channel.flags &= ~VOICE_HELD;
            break;
        }
        channel.countdown = static_cast<uint8_t>(x - 1);
        return;
    case 0xE:
        module.tickCounter += static_cast<uint32_t>(x) * module.speed; // the speed before this row's F
        break;
    default:
        break; // E0x, E8x, EFx
    }
    channel.effect = kXmNoEffect;
}

void ExtendedTick(Mixer &mixer, XmModule &module, XmChannel &channel)
{
    switch (High(channel.param)) {
    case 0x6:
        if (module.loopCount != 0) {
            --module.loopCount;
            JumpTo(mixer, module.position, module.loopRow); // the rest of this row's ticks still run
        }
        channel.effect = kXmNoEffect;
        break;
    case 0x9:
    case 0xC:
    case 0xD:
        if (channel.countdown != 0) {
            --channel.countdown;
            break;
        }
        if (High(channel.param) == 0x9) {
            RetriggerNote(mixer, channel);
        } else if (High(channel.param) == 0xC) {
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
    case 0x1:
        if (y != 0) {
            channel.extraFinePortaUp = static_cast<uint8_t>(y);
        }
        SlideUp(module, channel, channel.extraFinePortaUp, 7743);
        break;
    case 0x2:
        if (y != 0) {
            channel.extraFinePortaDown = static_cast<uint8_t>(y);
        }
        SlideDown(module, channel, channel.extraFinePortaDown, 64);
        break;
    case 0xF:
        if (y == 0xA) {
            channel.flags |= VOICE_SURROUND; // until the next note restarts the channel
        }
        break;
    default:
        break;
    }
}

void VolumeColumnTick(const Mixer &mixer, const XmModule &module, XmChannel &channel)
{
    const int32_t x = Low(channel.volumeCommand);
    switch (High(channel.volumeCommand)) {
    case 0x7:
        SlideVolume(channel, channel.volumeColumnSlide);
        break;
    case 0xB:
        Vibrato(mixer, module, channel);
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

void EffectTick(Mixer &mixer, XmModule &module, XmChannel &channel)
{
    switch (channel.effect) {
    case 0x0: {
        channel.arpeggioStep = static_cast<uint8_t>((channel.arpeggioStep + 1) % 3);
        const int32_t offsets[3] = { 0, High(channel.param), Low(channel.param) };
        channel.period
            = NotePeriod(module, channel.note + channel.relativeNote + offsets[channel.arpeggioStep], channel.finetune);
        break;
    }
    case 0x1:
        SlideUp(module, channel, 4 * channel.portaUpSpeed, 7743);
        break;
    case 0x2:
        SlideDown(module, channel, 4 * channel.portaDownSpeed, 64);
        break;
    case 0x3:
        if (TonePortamento(channel)) {
            channel.effect = kXmNoEffect;
        }
        break;
    case 0x4:
        Vibrato(mixer, module, channel);
        break;
    case 0x5:
        // The volume slides on the tick the target is reached; then both stop.
        if (TonePortamento(channel)) {
            channel.effect = kXmNoEffect;
        }
        SlideVolume(channel, channel.volumeSlide);
        break;
    case 0x6:
        SlideVolume(channel, channel.volumeSlide);
        Vibrato(mixer, module, channel);
        break;
    case 0x7:
        Tremolo(mixer, module, channel);
        break;
    case 0xA:
        SlideVolume(channel, channel.volumeSlide);
        break;
    case 0xE:
        ExtendedTick(mixer, module, channel);
        break;
    case kXmEffectPanSlide:
        channel.pan = static_cast<int16_t>(std::clamp(channel.pan + channel.panSlide, 0, 255));
        break;
    case kXmEffectMultiRetrig:
        if (--channel.countdown == 0) {
            MultiRetrigger(mixer, channel);
        }
        break;
    case kXmEffectTremor:
        Tremor(channel);
        break;
    default:
        break;
    }
}

} // namespace

void VolumeColumnRow(Mixer &, XmChannel &channel, uint8_t v)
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

void RowEffect(Mixer &mixer, XmChannel &channel, bool hasNote)
{
    XmModule &module = *mixer.currentPlayer;
    const uint8_t p = channel.param;
    switch (channel.effect) {
    case 0x1:
        if (p != 0) {
            channel.portaUpSpeed = p;
        }
        break;
    case 0x2:
        if (p != 0) {
            channel.portaDownSpeed = p;
        }
        break;
    case 0x3:
        if (p != 0) {
            channel.portaSpeed = p;
        }
        break;
    case 0x4:
        if (Low(p) != 0) {
            channel.vibratoDepth = static_cast<uint8_t>(Low(p));
        }
        if (High(p) != 0) {
            channel.vibratoSpeed = static_cast<uint8_t>(High(p));
        }
        break;
    case 0x5:
    case 0x6:
    case 0xA:
        SlideParameter(channel.volumeSlide, p);
        break;
    case 0x7:
        if (Low(p) != 0) {
            channel.tremoloDepth = static_cast<uint8_t>(Low(p));
        }
        if (High(p) != 0) {
            channel.tremoloSpeed = static_cast<uint8_t>(High(p));
        }
        break;
    case 0x8:
        channel.pan = p;
        channel.effect = kXmNoEffect;
        break;
    case 0x9:
        SampleOffset(channel);
        channel.effect = kXmNoEffect;
        break;
    case 0xB:
        module.jumpPosition = p;
        channel.effect = kXmNoEffect;
        break;
    case 0xC:
        channel.volume = std::min<uint8_t>(p, 64);
        channel.effect = kXmNoEffect;
        break;
    case 0xD:
        module.breakRow = 10 * High(p) + Low(p);
        channel.effect = kXmNoEffect;
        break;
    case 0xE:
        ExtendedRow(mixer, module, channel, hasNote);
        break;
    case 0xF:
        // Takes effect at the end of the row: a speed already sets this row's length.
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
        break;
    case kXmEffectGlobalVolume:
        module.globalVolume.store(p, std::memory_order_relaxed); // not limited; G overrides the game's volume
        channel.effect = kXmNoEffect;
        break;
    case kXmEffectGlobalSlide:
        module.globalSlideActive |= 1;
        if (High(p) == 0) {
            module.globalSlide = static_cast<int8_t>(-Low(p));
        } else if (Low(p) == 0) {
            module.globalSlide = static_cast<int8_t>(High(p));
        }
        channel.effect = kXmNoEffect;
        break;
    case kXmEffectKeyOff:
        channel.flags |= CHANNEL_RELEASED;
        channel.effect = kXmNoEffect;
        break;
    case kXmEffectEnvelopePosition:
        if (channel.instrument) {
            const XmInstrument &instrument = *channel.instrument;
            SetEnvelopePosition(instrument.volumeEnvelope, instrument.volumePoints, p, channel.volumeEnvTick,
                channel.volumeEnvNext, channel.volumeSegment, channel.volumeEnvValue, channel.volumeEnvSlope,
                channel.envVolume);
            SetEnvelopePosition(instrument.panningEnvelope, instrument.panningPoints, p, channel.panningEnvTick,
                channel.panningEnvNext, channel.panningSegment, channel.panningEnvValue, channel.panningEnvSlope,
                channel.envPan);
        }
        channel.effect = kXmNoEffect;
        break;
    case kXmEffectPanSlide:
        SlideParameter(channel.panSlide, p);
        break;
    case kXmEffectMultiRetrig:
        if (High(p) != 0) {
            channel.retrigInterval = static_cast<uint8_t>(High(p));
        }
        if (Low(p) != 0) {
            channel.retrigVolume = static_cast<uint8_t>(Low(p));
        }
        channel.retrigCounter = 0;
        channel.countdown = std::max<uint8_t>(channel.retrigInterval, 1);
        break;
    case kXmEffectTremor:
        if (High(p) != 0) {
            channel.tremorOn = static_cast<uint8_t>(High(p));
        }
        if (Low(p) != 0) {
            channel.tremorOff = static_cast<uint8_t>(Low(p));
        }
        break;
    case kXmEffectExtraFine:
        ExtraFine(module, channel);
        channel.effect = kXmNoEffect;
        break;
    default:
        break;
    }
}

void TickEffects(Mixer &mixer)
{
    XmModule &module = *mixer.currentPlayer;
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
            VolumeColumnTick(mixer, module, channel);
        }
        if (channel.effect != kXmNoEffect) {
            EffectTick(mixer, module, channel);
        }
    }
}

} // namespace tarn
