// xm_player.cpp -- the XM player's rows, notes and instruments, envelopes and order advance
#include "engine/music/xm_player.h"

#include "engine/music/xm_mixing.h"

#include <algorithm>

namespace tarn {
namespace {

constexpr uint8_t kEnvelopeOn = 0x01;
constexpr uint8_t kEnvelopeSustain = 0x02;
constexpr uint8_t kEnvelopeLoop = 0x04;
constexpr uint8_t kNoteKeyOff = 96;
constexpr int32_t kNoNote = -1;

// One octave of Amiga periods in eighth-semitone steps, finetune indexes -8..96 (entry 8 is C).
// clang-format off
constexpr int32_t kAmigaPeriods[105] = {
    907, 900, 894, 887, 881, 875, 868, 862, 856, 850, 844, 838, 832, 826, 820, 814,
    808, 802, 796, 791, 785, 779, 774, 768, 762, 757, 752, 746, 741, 736, 730, 725,
    720, 715, 709, 704, 699, 694, 689, 684, 678, 675, 670, 665, 660, 655, 651, 646,
    640, 636, 632, 628, 623, 619, 614, 610, 604, 601, 597, 592, 588, 584, 580, 575,
    570, 567, 563, 559, 555, 551, 547, 543, 538, 535, 532, 528, 524, 520, 516, 513,
    508, 505, 502, 498, 494, 491, 487, 484, 480, 477, 474, 470, 467, 463, 460, 457,
    453, 450, 447, 443, 440, 437, 434, 431, 428,
};
// clang-format on

// One entry of a converted row, its fields decoded.
struct Entry {
    int32_t note = kNoNote; // 0..95, or 96 for key off
    int32_t instrument = -1; // 0..254
    uint8_t volume = 0;
    uint8_t effect = kXmNoEffect;
    uint8_t param = 0;
    bool hasEffect = false;
    bool hasParam = false;
};

// Decodes the entry whose mask byte `mask` has just been read. A note byte of 0 (possible in a
// cell stored unpacked) or above 97 lies outside the sample map and counts as no note.
Entry ReadEntry(uint8_t mask, const uint8_t *&data)
{
    Entry entry;
    if (mask & 0x01) {
        const uint8_t note = *data++;
        if (note >= 1 && note <= kNoteKeyOff + 1) {
            entry.note = note - 1;
        }
    }
    if (mask & 0x02) {
        const uint8_t instrument = *data++;
        if (instrument != 0) {
            entry.instrument = instrument - 1;
        }
    }
    if (mask & 0x04) {
        entry.volume = *data++;
    }
    if (mask & 0x08) {
        entry.effect = *data++;
        entry.hasEffect = true;
    }
    if (mask & 0x10) {
        entry.param = *data++;
        entry.hasParam = true;
    }
    return entry;
}

// Steps over one converted row without acting on it.
void SkipRow(const uint8_t *&data, uint32_t channelCount)
{
    uint32_t c = 0;
    while (c < channelCount) {
        const uint8_t b = *data++;
        if (b == 0) {
            break;
        }
        if (b < 0x80) {
            c = b;
            continue;
        }
        for (int bit = 0; bit < 5; ++bit) {
            data += (b >> bit) & 1;
        }
        ++c;
    }
}

void ResetEnvelopes(XmChannel &channel)
{
    channel.fadeVolume = 65536;
    channel.flags &= ~CHANNEL_RELEASED;
    channel.volumeSegment = channel.panningSegment = 255;
    channel.envVolume = 64;
    channel.envPan = 32;
    channel.volumeEnvTick = channel.panningEnvTick = 65535;
    channel.volumeEnvNext = channel.panningEnvNext = 0;
}

// Volume, pan, format and loop of the sample a note or an instrument number starts.
void TakeSampleSettings(XmChannel &channel, const XmSample &sample)
{
    channel.volume = sample.volume;
    channel.pan = sample.pan;
    channel.sampleType = sample.type;
    channel.finetune = sample.finetune;
    if (sample.type & (LOOP_FORWARD | LOOP_PINGPONG)) {
        channel.loopStart = sample.loopStart;
        channel.loopEnd = sample.loopStart + sample.loopLast + 1; // exclusive: the whole loop plays
    }
}

int32_t ChannelNotePeriod(const XmModule &module, const XmChannel &channel)
{
    return NotePeriod(module, channel.note + channel.relativeNote, channel.finetune);
}

void NoteAndInstrument(XmModule &module, XmChannel &channel, const Entry &entry, bool porta)
{
    const bool hasNote = entry.note != kNoNote;
    const bool realNote = hasNote && entry.note < kNoteKeyOff;
    const bool hasInstrument = entry.instrument >= 0;
    XmInstrument *named = hasInstrument ? module.instruments[entry.instrument].get() : nullptr;
    if (hasNote) {
        if (entry.note == kNoteKeyOff && !hasInstrument) {
            channel.flags |= CHANNEL_RELEASED;
            return;
        }
        if (!porta) {
            channel.posInt = channel.posFrac = 0;
            channel.flags = VOICE_ACTIVE;
        }
        if (entry.note == kNoteKeyOff) {
            channel.flags |= CHANNEL_RELEASED; // restarted from the beginning, released
            return;
        }
        channel.note = static_cast<uint8_t>(entry.note);
        if (hasInstrument && named != channel.instrument) {
            if (!(module.vibratoControl & 4)) {
                channel.vibratoPos = 0;
            }
            if (!(module.tremoloControl & 4)) {
                channel.tremoloPos = 0;
            }
        }
    }

    if (hasInstrument && realNote) {
        ResetEnvelopes(channel);
        channel.autoVibratoPos = channel.sweepCounter = 0;
        channel.tremorPhase = channel.tremorCounter = 0;
        channel.instrument = named;
        if (module.vibratoControl & 4) {
            channel.vibratoPos = 0;
        }
        if (module.tremoloControl & 4) {
            channel.tremoloPos = 0;
        }
        if (!named) {
            channel.flags = 0; // an instrument without samples silences the channel
            return;
        }
        // A sample map entry naming a sample the instrument does not have, or one without data,
        // silences the note.
        const uint8_t number = named->sampleMap[entry.note];
        XmSample *sample = number < kXmMaxSamples ? named->samples[number].get() : nullptr;
        if (sample && !sample->data) {
            sample = nullptr;
        }
        channel.sample = sample;
        if (!sample) {
            channel.flags = 0;
            return;
        }
        channel.relativeNote = sample->relativeNote;
        TakeSampleSettings(channel, *sample);
        channel.autoVibratoType = named->vibratoType;
        channel.autoVibratoDepth = named->vibratoDepth;
        channel.autoVibratoRate = named->vibratoRate;
        channel.autoVibratoSweep = named->vibratoSweep;
    } else if (hasInstrument && !hasNote && (channel.flags & VOICE_ACTIVE)) {
        // The number itself is not used: the channel's own sample is reset.
        ResetEnvelopes(channel);
        if (channel.sample) {
            TakeSampleSettings(channel, *channel.sample);
        }
    }

    if (realNote) {
        const int32_t oldPeriod = channel.period;
        channel.period = channel.portaTarget = ChannelNotePeriod(module, channel);
        if (porta) {
            channel.period = oldPeriod; // a tone portamento only moves its target
        }
    }
}

void ProcessEntry(XmModule &module, XmChannel &channel, const Entry &entry)
{
    const uint8_t volumeHigh = entry.volume >> 4;
    if (volumeHigh != 0xB && entry.effect != kXmEffectVibrato && entry.effect != kXmEffectVibratoVolumeSlide) {
        channel.vibratoOffset = 0;
    }
    if (entry.effect != kXmEffectTremolo) {
        channel.tremoloOffset = 0;
    }
    const bool porta
        = entry.effect == kXmEffectTonePorta || entry.effect == kXmEffectTonePortaVolumeSlide || volumeHigh == 0xF;
    if (porta) {
        channel.flags |= CHANNEL_PORTA;
    } else {
        channel.flags &= ~CHANNEL_PORTA;
    }
    NoteAndInstrument(module, channel, entry, porta);
    if (entry.volume != 0) {
        VolumeColumnRow(channel, entry.volume);
    }
    if (entry.hasEffect) {
        channel.effect = entry.effect;
        channel.param = entry.param;
        RowEffect(module, channel, entry.note != kNoNote);
    } else if (entry.hasParam) {
        channel.effect = kXmEffectArpeggio; // a parameter alone is an arpeggio
        channel.param = entry.param;
        RowEffect(module, channel, entry.note != kNoNote);
    }
}

// One envelope of a channel: the channel's counters and the instrument's points, so that the
// volume and panning envelopes share one stepping routine.
struct EnvelopeState {
    uint16_t &tick;
    uint16_t &next;
    uint8_t &segment;
    int32_t &value;
    int32_t &slope;
    uint8_t &out;
};
struct EnvelopeShape {
    const std::array<XmEnvelopePoint, kXmEnvelopePoints> &points;
    uint8_t count;
    uint8_t sustain;
    uint8_t loopStart;
    uint8_t loopEnd;
    uint8_t type;
};

bool EnvelopeOn(const EnvelopeShape &shape) { return (shape.type & kEnvelopeOn) && shape.count > 0; }

// Point values are limited to 0..64, so the 16.16 arithmetic below cannot overflow.
int32_t PointValue(const EnvelopeShape &shape, uint32_t i) { return std::clamp<int32_t>(shape.points[i].value, 0, 64); }
int32_t PointTick(const EnvelopeShape &shape, uint32_t i) { return static_cast<uint16_t>(shape.points[i].tick); }

// Holds on point `segment`: the same point is reached again next tick.
void HoldAt(EnvelopeState &state, const EnvelopeShape &shape)
{
    state.out = static_cast<uint8_t>(PointValue(shape, state.segment));
    state.value = PointValue(shape, state.segment) << 16;
    state.slope = 0;
    --state.tick;
    --state.segment;
}

void StepEnvelope(EnvelopeState state, const EnvelopeShape &shape, bool released)
{
    ++state.tick;
    if (state.tick != state.next) {
        const int64_t value = int64_t(state.value) + state.slope;
        state.value = static_cast<int32_t>(std::clamp<int64_t>(value, 0, 64 << 16));
        state.out = static_cast<uint8_t>(state.value >> 16);
        return;
    }
    ++state.segment;
    const uint32_t last = shape.count - 1u;
    // Sustain and loop indexes beyond the points are ignored.
    if ((shape.type & kEnvelopeSustain) && state.segment == shape.sustain && shape.sustain <= last && !released) {
        HoldAt(state, shape);
        return;
    }
    if ((shape.type & kEnvelopeLoop) && state.segment == shape.loopEnd && shape.loopEnd <= last
        && shape.loopStart <= last) {
        state.segment = shape.loopStart;
        state.tick = static_cast<uint16_t>(PointTick(shape, state.segment));
    }
    if (state.segment >= last) {
        state.segment = static_cast<uint8_t>(last);
        HoldAt(state, shape);
        return;
    }
    const uint32_t i = state.segment;
    // Points whose ticks do not rise are reached one tick apart, so the division has a positive
    // divisor and the counter meets the next point without wrapping round.
    int32_t span = PointTick(shape, i + 1) - PointTick(shape, i);
    if (span <= 0 || PointTick(shape, i + 1) <= state.tick) {
        span = std::max(span, 1);
        state.next = static_cast<uint16_t>(state.tick + 1);
    } else {
        state.next = static_cast<uint16_t>(PointTick(shape, i + 1));
    }
    state.value = PointValue(shape, i) << 16;
    state.slope = ((PointValue(shape, i + 1) - PointValue(shape, i)) * 65536) / span;
    state.out = static_cast<uint8_t>(PointValue(shape, i));
}

void AutoVibrato(XmChannel &channel)
{
    int32_t v = (Waveform(channel.autoVibratoPos, channel.autoVibratoType) * channel.autoVibratoDepth) >> 8;
    if (channel.sweepCounter < channel.autoVibratoSweep) {
        v = channel.sweepCounter * v / channel.autoVibratoSweep;
        ++channel.sweepCounter;
    }
    channel.autoVibratoOffset = static_cast<int16_t>(v);
    channel.autoVibratoPos = static_cast<uint8_t>(channel.autoVibratoPos + channel.autoVibratoRate);
}

} // namespace

int32_t NotePeriod(const XmModule &module, int32_t note, int32_t finetune)
{
    note = std::clamp(note, 0, 118);
    if (module.modeFlags & XM_LINEAR) {
        return 7680 - 64 * note - (finetune >> 1);
    }
    const int32_t i = 8 * (note % 12) + (finetune >> 4); // finetune / 16 rounded down: -8..95
    const int32_t f = finetune & 15;
    const int32_t a = kAmigaPeriods[i + 8];
    const int32_t b = kAmigaPeriods[i + 9];
    return ((a * (16 - f) + b * f) * 2) >> (note / 12);
}

int32_t Waveform(uint8_t position, uint8_t type)
{
    switch (type & 3) {
    case 0:
        return XmWaveTable()[position];
    case 1:
        return position < 128 ? 256 : -256;
    case 2:
        return position < 128 ? -2 * position : 512 - 2 * position;
    default:
        return position < 128 ? 2 * position : 2 * position - 512;
    }
}

void PlayerTick(XmModule &module)
{
    if (module.tickCounter == 0) {
        ProcessRow(module);
    } else {
        TickEffects(module);
    }
    UpdateEnvelopes(module);
    // With a speed of 0 the counter wraps below zero and the song stays on its row.
    --module.tickCounter;
}

void ProcessRow(XmModule &module)
{
    AdvanceRow(module);
    module.globalSlideActive = 0;
    for (uint32_t c = 0; c < module.channelCount; ++c) {
        XmChannel &channel = module.channels[c];
        if (channel.effect == kXmEffectArpeggio) {
            channel.period = ChannelNotePeriod(module, channel); // an arpeggio ran in the row before
        }
        channel.effect = kXmNoEffect;
        channel.param = 0;
        channel.volumeCommand = 0;
    }

    // A pattern of no rows (or a row count the data does not reach) plays as empty rows.
    if (module.row < module.patternRows && module.rowData) {
        const uint8_t *data = module.rowData;
        uint32_t c = 0;
        while (c < module.channelCount) {
            const uint8_t b = *data++;
            if (b == 0) {
                break;
            }
            if (b < 0x80) {
                c = b; // the channels before it are empty
                continue;
            }
            const Entry entry = ReadEntry(b, data);
            ProcessEntry(module, module.channels[c], entry);
            ++c;
        }
        module.rowData = data;
    }
    ++module.row;

    if (module.pendingTempo != 255) {
        if (module.pendingTempo & 1) {
            module.speed = module.pendingSpeed;
        }
        if (module.pendingTempo & 2) {
            module.bpm = module.pendingBpm;
            module.tickSamples = PlayerTickSamples(module.outputRate, module.bpm, module.outputFormat);
        }
        module.pendingTempo = 255;
    }
    module.tickCounter += module.speed;
}

void AdvanceRow(XmModule &module)
{
    if (module.jumpPosition != -1) {
        JumpTo(module, static_cast<uint32_t>(module.jumpPosition), 0); // a jump wins over a break
        return;
    }
    if (module.breakRow != -1) {
        JumpTo(module, module.position + 1, static_cast<uint32_t>(module.breakRow));
        return;
    }
    if (module.row >= module.patternRows) {
        module.row = 0;
        ++module.position;
        if (module.position >= module.songLength) {
            module.position = module.restartPosition < module.songLength ? module.restartPosition : 0;
        }
        TakePattern(module, module.position);
        if (module.modeFlags & XM_LOOP_PENDING) {
            // After a pattern that ran a pattern loop the next starts at the loop's row.
            JumpTo(module, module.position, module.loopRow);
            module.modeFlags &= static_cast<uint8_t>(~XM_LOOP_PENDING);
        }
    }
}

void JumpTo(XmModule &module, uint32_t position, uint32_t row)
{
    module.jumpPosition = module.breakRow = -1;
    if (position >= module.songLength) {
        position = module.restartPosition < module.songLength ? module.restartPosition : 0;
    }
    TakePattern(module, position);
    module.position = position;
    // A row the pattern does not have (a break or loop row from a longer pattern) is row 0: the
    // skip below never reads past the pattern's rows.
    if (row >= module.patternRows) {
        row = 0;
    }
    const uint8_t *data = module.rowData;
    for (uint32_t r = 0; r < row; ++r) {
        SkipRow(data, module.channelCount);
    }
    module.rowData = data;
    module.row = row;
}

void UpdateEnvelopes(XmModule &module)
{
    for (uint32_t c = 0; c < module.channelCount; ++c) {
        XmChannel &channel = module.channels[c];
        if (!channel.instrument) {
            channel.flags = 0;
            continue;
        }
        if (!(channel.flags & VOICE_ACTIVE) || (channel.flags & VOICE_HELD)) {
            continue;
        }
        const XmInstrument &instrument = *channel.instrument;
        AutoVibrato(channel);
        const bool released = channel.flags & CHANNEL_RELEASED;

        const EnvelopeShape volume { instrument.volumeEnvelope, instrument.volumePoints, instrument.volumeSustain,
            instrument.volumeLoopStart, instrument.volumeLoopEnd, instrument.volumeType };
        const bool volumeOn = EnvelopeOn(volume);
        if (volumeOn) {
            StepEnvelope({ channel.volumeEnvTick, channel.volumeEnvNext, channel.volumeSegment, channel.volumeEnvValue,
                             channel.volumeEnvSlope, channel.envVolume },
                volume, released);
        }
        const EnvelopeShape panning { instrument.panningEnvelope, instrument.panningPoints, instrument.panningSustain,
            instrument.panningLoopStart, instrument.panningLoopEnd, instrument.panningType };
        if (EnvelopeOn(panning)) {
            StepEnvelope({ channel.panningEnvTick, channel.panningEnvNext, channel.panningSegment,
                             channel.panningEnvValue, channel.panningEnvSlope, channel.envPan },
                panning, released);
        }

        if (released) {
            // Without a volume envelope a key off silences the instrument at once.
            const uint32_t fade = volumeOn ? 2u * instrument.fadeout : channel.fadeVolume;
            channel.fadeVolume -= std::min(fade, channel.fadeVolume);
        }
    }
}

void RetriggerNote(const XmModule &module, XmChannel &channel)
{
    channel.volumeSegment = channel.panningSegment = 255;
    channel.volumeEnvTick = channel.panningEnvTick = 65535;
    channel.posInt = channel.posFrac = 0;
    channel.fadeVolume = 65536;
    channel.flags = VOICE_ACTIVE;
    channel.envVolume = 64;
    channel.envPan = 32;
    channel.volumeEnvNext = channel.panningEnvNext = 0;
    channel.autoVibratoPos = channel.sweepCounter = 0;
    channel.tremorPhase = channel.tremorCounter = 0;
    channel.period = ChannelNotePeriod(module, channel);
}

} // namespace tarn
