// mixer.cpp -- the mixer: blocks split at the players' ticks, music channels and effect voices
// handed to the mixing routines, and the clipped conversion into the output format
#include "engine/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {
namespace {

constexpr uint32_t kAmigaClock = 14317456; // Hz × Amiga period

LoopKind LoopKindOf(uint32_t format)
{
    if (format & LOOP_FORWARD) {
        return LoopKind::Forward; // also when both loop bits are set
    }
    return (format & LOOP_PINGPONG) ? LoopKind::PingPong : LoopKind::None;
}

OutputMode OutputModeOf(uint32_t formatFlags, uint32_t voiceFlags)
{
    if (!(formatFlags & MIXER_STEREO)) {
        return OutputMode::Mono;
    }
    return (voiceFlags & VOICE_SURROUND) ? OutputMode::Surround : OutputMode::Stereo;
}

// A sample's bounds in samples as a routine may be handed them.
struct SampleBounds {
    LoopKind loop;
    uint32_t length;
    uint32_t loopStart;
    uint32_t loopLength;
    uint32_t loopEnd;
};

// Fits a sample of `count` samples into what the routines may read: `readable` samples at its
// data. An unlooped sample is read up to the follower of its last sample, so it ends one sample
// before the readable ones do. A looped one is read only inside its loop end (and before it): a
// loop that reaches past the readable samples is cut short there; a loop left with no room (or
// that was never a loop: empty, inverted, wider than its end) plays as no loop, which ends inside
// the data.
SampleBounds FitToData(
    LoopKind loop, uint32_t count, uint32_t readable, uint32_t loopStart, uint32_t loopLength, uint32_t loopEnd)
{
    const uint32_t lastReadable = readable == 0 ? 0 : readable - 1;
    SampleBounds bounds { loop, std::min(count, lastReadable), loopStart, loopLength, loopEnd };
    if (loop == LoopKind::None) {
        return bounds;
    }
    const uint32_t loopLimit = std::min(count, readable);
    if (bounds.loopEnd > loopLimit) {
        const uint32_t cut = bounds.loopEnd - loopLimit;
        bounds.loopEnd = loopLimit;
        bounds.loopLength = bounds.loopLength > cut ? bounds.loopLength - cut : 0;
    }
    const bool usable = loop == LoopKind::Forward
        ? bounds.loopLength >= 1 && bounds.loopLength <= bounds.loopEnd
        : bounds.loopStart < bounds.loopEnd && bounds.loopEnd <= uint32_t(INT32_MAX);
    if (!usable) {
        bounds.loop = LoopKind::None;
    }
    return bounds;
}

void SetBounds(MixParams &params, const SampleBounds &bounds)
{
    params.length = bounds.length;
    params.loopStart = bounds.loopStart;
    params.loopLength = bounds.loopLength;
    params.loopEnd = bounds.loopEnd;
}

template <typename T> std::unique_ptr<T[]> AllocateArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// The channel's pitch in Hz: its period with glissando rounding and both vibratos, clamped to the
// table's range, then looked up. 64-bit so that no period overflows before it is clamped.
uint32_t ChannelFrequency(
    const std::array<uint32_t, kFreqTableEntries> &freqTable, const XmChannel &channel, uint8_t modeFlags)
{
    const bool linear = modeFlags & XM_LINEAR;
    int64_t period = channel.period;
    if ((modeFlags & XM_GLISSANDO) && (channel.flags & CHANNEL_PORTA)) {
        period = (period + 32) & ~int64_t(63); // nearest whole semitone
    }
    period += channel.autoVibratoOffset + channel.vibratoOffset;
    period = linear ? std::clamp<int64_t>(period, 64, 7743) : std::clamp<int64_t>(period, 28, 29024);
    const uint32_t p = static_cast<uint32_t>(period);
    return linear ? freqTable[p % kFreqTableEntries] >> (p / kFreqTableEntries) : kAmigaClock / p;
}

// The channel's pan 0..256: its own pan swung by the envelope within the room it leaves on its
// side; the centre for surround and mono output.
uint32_t ChannelPan(const XmChannel &channel, bool stereo)
{
    int32_t finalPan = 128;
    if (!(channel.flags & VOICE_SURROUND) && stereo) {
        const int32_t room = 128 - std::abs(channel.pan - 128);
        finalPan = channel.pan + ((room * (channel.envPan - 32)) >> 5);
    }
    const uint32_t pan = static_cast<uint16_t>(finalPan);
    if (pan > 1024) {
        return 0; // a negative result
    }
    return std::min(pan, 256u);
}

// The channel's loudness, 65536 at full scale: note volume with tremolo, then fade-out, envelope
// and global volume, each a fraction of 64 (fade-out of 65536), in 32-bit arithmetic as it
// wraps.
uint32_t ChannelLevel(const XmChannel &channel, uint32_t globalVolume)
{
    int32_t volume = std::clamp(channel.volume + channel.tremoloOffset, 0, 64);
    if (channel.flags & CHANNEL_MUTED) {
        volume = 0;
    }
    int32_t a = static_cast<int32_t>(channel.fadeVolume * static_cast<uint32_t>(volume)) >> 6;
    a = static_cast<int32_t>(static_cast<uint32_t>(a) * channel.envVolume) >> 6;
    return (static_cast<uint32_t>(a) * globalVolume) >> 6;
}

} // namespace

void ConvertBlock(const int32_t *mixed, uint32_t count, uint32_t formatFlags, uint8_t *output)
{
    uint32_t i = 0;
#if defined(__SSE2__)
    // Eight samples at a time: the signed saturating packs are the clip itself, and the 8-bit form
    // takes the top byte and flips its sign bit, which is the +32768 and the >> 8 of the loop below.
    const auto clipped = [mixed](uint32_t at) {
        const __m128i low = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mixed + at)), 10);
        const __m128i high = _mm_srai_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(mixed + at + 4)), 10);
        return _mm_packs_epi32(low, high);
    };
    if (formatFlags & MIXER_16BIT) {
        for (; i + 8 <= count; i += 8) {
            _mm_storeu_si128(reinterpret_cast<__m128i *>(output + 2 * size_t(i)), clipped(i));
        }
    } else {
        const __m128i signBits = _mm_set1_epi8(static_cast<char>(0x80));
        for (; i + 8 <= count; i += 8) {
            const __m128i top = _mm_srai_epi16(clipped(i), 8);
            _mm_storel_epi64(
                reinterpret_cast<__m128i *>(output + i), _mm_xor_si128(_mm_packs_epi16(top, top), signBits));
        }
    }
#endif
    if (formatFlags & MIXER_16BIT) {
        for (; i < count; ++i) {
            const int16_t sample = static_cast<int16_t>(std::clamp(mixed[i] >> 10, -32768, 32767));
            std::memcpy(output + 2 * size_t(i), &sample, sizeof sample);
        }
    } else {
        for (; i < count; ++i) {
            const int32_t v = std::clamp(mixed[i] >> 10, -32768, 32767);
            output[i] = static_cast<uint8_t>((v + 32768) >> 8); // -32768 → 0, 32767 → 255
        }
    }
}

Mixer::Mixer(uint32_t format, uint32_t rate, int32_t voices_, uint8_t *output_, uint32_t bytes)
    : formatFlags(format)
    , voiceCount(voices_)
    , output(output_)
    , blockBytes(bytes)
    , blockSamples((format & MIXER_16BIT) ? bytes / 2 : bytes)
    , blockFrames((format & MIXER_STEREO) ? blockSamples / 2 : blockSamples)
    ,
    // Steps divide by the rate; a rate of 0 would divide by zero.
    outputRate(rate != 0 ? rate : 1)
    , effectsVolume(64)
{
    emptyPattern = AllocateArray<uint8_t>(kEmptyPatternBytes);
    voices = AllocateArray<Voice>(size_t(std::max(voiceCount, 0)));
    mixBuffer = AllocateArray<int32_t>(blockSamples);
    for (uint32_t k = 0; k < kWaveTableEntries; ++k) {
        waveTable[k] = static_cast<int16_t>(256.0 * std::sin(4.0 * k * std::asin(1.0) / 256.0));
    }
    for (uint32_t i = 0; i < kFreqTableEntries; ++i) {
        freqTable[i] = static_cast<uint32_t>(535232.0 * std::pow(2.0, -double(i) / 768.0));
    }
}

void Mixer::SetOutput(uint8_t *output_) { output = output_; }

void Mixer::Release()
{
    emptyPattern.reset();
    voices.reset();
    mixBuffer.reset();
}

// Output samples per player tick: ((rate × 5) / bpm) >> 1 frames, doubled for stereo since the
// mixer counts both samples of a frame. At least one frame, so that MixBlock always advances.
uint32_t PlayerTickSamples(uint32_t outputRate, uint32_t bpm, uint32_t formatFlags)
{
    const uint32_t frames = std::max(((outputRate * 5) / std::max(bpm, 1u)) >> 1, 1u);
    return (formatFlags & MIXER_STEREO) ? frames * 2 : frames;
}

int32_t Mixer::AttachPlayer(XmModule &module, PlayerTickFn tick)
{
    if (module.playing || !module.orders || !module.patterns || !module.channels || !emptyPattern) {
        return -1;
    }
    int32_t slot = -1;
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        if (!players[i]) {
            slot = i;
            break;
        }
    }
    module.modeFlags &= static_cast<uint8_t>(~(XM_GLISSANDO | XM_LOOP_PENDING));
    module.jumpPosition = -1;
    module.breakRow = -1;
    module.playing = 1;
    module.speed = module.defaultSpeed;
    module.pendingTempo = 255;
    module.globalSlideActive = 0;
    module.vibratoControl = 0;
    module.tremoloControl = 0;
    module.position = 0;
    module.row = 0;
    module.bpm = module.defaultBpm;
    const uint32_t pattern = module.orders[0];
    if (pattern < module.patternCount) {
        module.rowData = module.patterns[pattern].data;
        module.patternRows = module.patterns[pattern].rowCount;
    } else {
        module.rowData = emptyPattern.get(); // a missing pattern plays 64 empty rows
        module.patternRows = kEmptyPatternBytes;
    }
    module.tickSamples = PlayerTickSamples(outputRate, module.bpm, formatFlags);
    module.tickSamplesDone = module.tickSamples;
    std::fill_n(module.channels.get(), module.channelCount, XmChannel {});
    module.tickCounter = 0;
    if (slot >= 0) {
        players[slot] = &module;
        playerTicks[slot] = tick;
    }
    return slot;
}

bool Mixer::GetPlayerPosition(int32_t slot, uint32_t &position, uint32_t &pattern, uint32_t &row) const
{
    if (slot < 0 || slot >= kPlayerSlots || !players[slot]) {
        return false;
    }
    const XmModule &module = *players[slot];
    position = module.position;
    pattern = module.orders[module.position];
    row = module.row;
    return true;
}

void Mixer::SetPlayerVolume(int32_t slot, int32_t volume)
{
    if (slot < 0 || slot >= kPlayerSlots || !players[slot]) {
        return;
    }
    players[slot]->globalVolume.store(static_cast<uint32_t>(std::clamp(volume, 0, 64)), std::memory_order_relaxed);
}

void Mixer::MixBlock()
{
    if (!mixBuffer) {
        if (output) {
            const bool wide = formatFlags & MIXER_16BIT;
            std::memset(output, wide ? 0 : 128, wide ? 2 * size_t(blockSamples) : blockSamples);
        }
        return;
    }
    std::fill_n(mixBuffer.get(), blockSamples, 0);

    // Each player is mixed in segments that end exactly where its ticks fall, so its timing is
    // exact to the output sample. A tick due before the first sample runs first; one that falls on
    // the end of the block runs at the end of this block.
    for (int slot = 0; slot < kPlayerSlots; ++slot) {
        XmModule *player = players[slot];
        if (!player) {
            continue;
        }
        currentPlayer = player;
        int32_t *dest = mixBuffer.get();
        uint32_t remaining = blockSamples;
        while (remaining > 0) {
            const uint32_t untilTick
                = player->tickSamplesDone < player->tickSamples ? player->tickSamples - player->tickSamplesDone : 0;
            const uint32_t n = std::min(untilTick, remaining);
            if (n > 0) {
                MixChannels(dest, n);
                dest += n;
                player->tickSamplesDone += n;
                remaining -= n;
            }
            if (player->tickSamplesDone >= player->tickSamples) {
                if (playerTicks[slot]) {
                    playerTicks[slot](*this);
                }
                player->tickSamplesDone = 0;
                if (player->tickSamples == 0) {
                    // A tick of no length would tick for ever without mixing a sample: the rest
                    // of the block is mixed untimed, one tick per block.
                    MixChannels(dest, remaining);
                    break;
                }
            }
        }
    }

    if (voices) {
        for (int32_t i = 0; i < voiceCount; ++i) {
            if (voices[i].flags.load(std::memory_order_acquire) != 0) {
                MixVoice(voices[i]);
            }
        }
    }

    if (output) {
        ConvertBlock(mixBuffer.get(), blockSamples, formatFlags, output);
    }
}

void Mixer::MixChannels(int32_t *dest, uint32_t sampleCount)
{
    XmModule *player = currentPlayer;
    if (!player || !player->channels) {
        return;
    }
    const bool stereo = formatFlags & MIXER_STEREO;
    const uint32_t globalVolume = player->globalVolume.load(std::memory_order_relaxed);
    params.dest = dest;
    params.frameCount = stereo ? sampleCount / 2 : sampleCount;

    for (uint32_t c = 0; c < player->channelCount; ++c) {
        XmChannel &channel = player->channels[c];
        if (!(channel.flags & VOICE_ACTIVE) || (channel.flags & VOICE_HELD) || !channel.instrument) {
            continue;
        }

        const uint32_t q = (ChannelFrequency(freqTable, channel, player->modeFlags) * 4096) / outputRate;
        channel.stepInt = q >> 12;
        channel.stepFrac = (q & 0xFFF) << 4; // 12 significant bits of fraction
        const uint32_t pan = ChannelPan(channel, stereo);
        channel.finalPan = static_cast<uint16_t>(pan);
        const uint32_t level = ChannelLevel(channel, globalVolume);
        const uint32_t volLeft = (level * (256 - pan)) >> 18;
        const uint32_t volRight = (level * pan) >> 18;
        // The routines take factors 0..64 only: such a channel sits this segment out.
        if (volLeft > 64 || volRight > 64) {
            continue;
        }

        const XmSample *sample = channel.sample;
        if (!sample) {
            continue;
        }
        const bool sixteenBit = sample->type & SAMPLE_16BIT;
        const uint32_t shift = sixteenBit ? 1 : 0;
        const uint32_t count = sample->length >> shift;
        // The loader keeps one zero sample after the data: it is readable as the last follower.
        const uint32_t readable = sample->data ? count + 1 : 0;
        // The channel's loop end is exclusive, as an effect voice's is; in samples the loop is
        // what lies between the two ends.
        const uint32_t loopStart = channel.loopStart >> shift;
        const uint32_t loopEnd = channel.loopEnd >> shift;
        const SampleBounds bounds
            = FitToData(LoopKindOf(sample->type), count, readable, loopStart, loopEnd - loopStart, loopEnd);

        params.data = sample->data.get();
        params.flags = static_cast<uint8_t>(channel.flags);
        SetBounds(params, bounds);
        params.posInt = channel.posInt;
        params.posFrac = channel.posFrac;
        params.stepInt = channel.stepInt;
        params.stepFrac = channel.stepFrac;
        params.volLeft = volLeft;
        params.volRight = volRight;
        SelectMixRoutine(sixteenBit, bounds.loop, OutputModeOf(formatFlags, channel.flags))(params);

        // Position first, flags last, as for the effect voices.
        channel.posInt = params.posInt;
        channel.posFrac = params.posFrac;
        channel.flags = params.flags;
    }
}

void Mixer::MixVoice(Voice &voice)
{
    params.dest = mixBuffer.get();
    params.frameCount = blockFrames; // effects are mixed over the whole block at once
    const uint32_t flags = voice.flags.load(std::memory_order_acquire);
    if (!(flags & VOICE_ACTIVE) || (flags & VOICE_HELD) || !params.dest) {
        return;
    }

    // Side factors from pan and volume; values outside 0..256 and 0..64 count as the nearest
    // end, so that no factor outside 0..64 reaches a routine.
    const OutputMode mode = OutputModeOf(formatFlags, flags);
    const uint32_t pan = mode == OutputMode::Stereo
        ? static_cast<uint32_t>(std::clamp<int32_t>(static_cast<int16_t>(voice.pan), 0, 256))
        : 128;
    const uint32_t gain = effectsVolume * static_cast<uint32_t>(std::clamp(voice.volume, 0, 64));
    params.volLeft = std::min(((256 - pan) * gain) >> 14, 64u);
    params.volRight = std::min((pan * gain) >> 14, 64u);

    // Effect samples lie back to back in the bank's block, and the last one of the block has no
    // readable sample after it: the last sample of an effect serves only as the follower of the
    // one before.
    const bool sixteenBit = voice.format & SAMPLE_16BIT;
    const uint32_t shift = sixteenBit ? 1 : 0;
    const uint32_t count = voice.length >> shift;
    const uint32_t readable = voice.data ? count : 0;
    const SampleBounds bounds = FitToData(LoopKindOf(voice.format), count, readable, voice.loopStart >> shift,
        (voice.loopEnd - voice.loopStart) >> shift, voice.loopEnd >> shift);

    params.data = voice.data;
    params.flags = static_cast<uint8_t>(flags);
    SetBounds(params, bounds);
    params.posInt = voice.posInt;
    params.posFrac = voice.posFrac;
    params.stepInt = voice.stepInt;
    params.stepFrac = voice.stepFrac;
    SelectMixRoutine(sixteenBit, bounds.loop, mode)(params);

    // The position is written back before the flags are: once the flags say the voice is free,
    // PlaySample may take it at once, and a later position write would overwrite its fresh start.
    voice.posInt = params.posInt;
    voice.posFrac = params.posFrac;
    voice.flags.store(params.flags, std::memory_order_release);
}

int32_t Mixer::PlaySample(const SampleRecord *sample, uint16_t pan, int16_t volume)
{
    if (!sample || !voices) {
        return -1;
    }
    for (int32_t i = 0; i < voiceCount; ++i) {
        Voice &voice = voices[i];
        // Acquire: the mixer's last write-back of this voice happens before we refill it.
        if (voice.flags.load(std::memory_order_acquire) & VOICE_ACTIVE) {
            continue;
        }
        voice.data = sample->data;
        voice.rate = sample->rate;
        voice.length = sample->length;
        voice.format = sample->format;
        voice.loopStart = sample->loopStart;
        voice.loopEnd = sample->loopStart + sample->loopLength;
        voice.volume = volume;
        voice.pan = pan;
        voice.posInt = 0;
        voice.posFrac = 0;
        const double ratio = double(voice.rate) / double(outputRate);
        voice.stepInt = static_cast<uint32_t>(ratio);
        voice.stepFrac = static_cast<uint32_t>((ratio - std::floor(ratio)) * 65536.0);
        // Published last: the mixer ignores the voice until it sees VOICE_ACTIVE here.
        voice.flags.store(VOICE_ACTIVE | (pan == kSurroundPan ? VOICE_SURROUND : 0), std::memory_order_release);
        return i;
    }
    return -1;
}

} // namespace tarn
