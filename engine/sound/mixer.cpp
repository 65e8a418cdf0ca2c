// mixer.cpp -- the mixer: blocks split at the players' ticks, music channels and effect voices
// handed to the mixing routines, and the clipped conversion into the output format
#include "engine/sound/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tarn {
namespace {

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
    , blockSamples((format & MIXER_16BIT) ? bytes / 2 : bytes)
    , blockFrames((format & MIXER_STEREO) ? blockSamples / 2 : blockSamples)
    ,
    // Steps divide by the rate; a rate of 0 would divide by zero.
    outputRate(rate != 0 ? rate : 1)
    , effectsVolume(64)
{
    voices = AllocateArray<Voice>(size_t(std::max(voiceCount, 0)));
    mixBuffer = AllocateArray<int32_t>(blockSamples);
}

void Mixer::SetOutput(uint8_t *output_) { output = output_; }

void Mixer::Release()
{
    voices.reset();
    mixBuffer.reset();
}

int32_t Mixer::Attach(MixerClient &client)
{
    for (int32_t i = 0; i < kPlayerSlots; ++i) {
        if (!slots[i].client) {
            slots[i] = { &client, 0 };
            return i;
        }
    }
    return -1;
}

void Mixer::Detach(int32_t slot)
{
    if (slot >= 0 && slot < kPlayerSlots) {
        slots[slot] = {};
    }
}

MixerClient *Mixer::Client(int32_t slot) const
{
    return slot >= 0 && slot < kPlayerSlots ? slots[slot].client : nullptr;
}

uint32_t Mixer::SamplesToTick(int32_t slot) const
{
    return slot >= 0 && slot < kPlayerSlots ? slots[slot].samplesToTick : 0;
}

void Mixer::SetSamplesToTick(int32_t slot, uint32_t samples)
{
    if (slot >= 0 && slot < kPlayerSlots) {
        slots[slot].samplesToTick = samples;
    }
}

void Mixer::StopVoicesIn(const void *begin, const void *end)
{
    if (!voices) {
        return;
    }
    const auto first = reinterpret_cast<uintptr_t>(begin);
    const auto last = reinterpret_cast<uintptr_t>(end);
    for (int32_t i = 0; i < voiceCount; ++i) {
        const auto data = reinterpret_cast<uintptr_t>(voices[i].data);
        if (data >= first && data <= last) {
            voices[i].flags.store(0, std::memory_order_release);
        }
    }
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

    for (Slot &slot : slots) {
        if (slot.client) {
            MixClient(slot);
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

// Each client is mixed in segments that end exactly where its ticks fall, so its timing is exact
// to the output sample. A tick due before the first sample runs first; one that falls on the end
// of the block runs at the end of this block.
void Mixer::MixClient(Slot &slot)
{
    int32_t *dest = mixBuffer.get();
    uint32_t remaining = blockSamples;
    while (remaining > 0) {
        const uint32_t n = std::min(slot.samplesToTick, remaining);
        if (n > 0) {
            MixChannels(*slot.client, dest, n);
            dest += n;
            slot.samplesToTick -= n;
            remaining -= n;
        }
        if (slot.samplesToTick == 0) {
            slot.samplesToTick = slot.client->Tick();
            if (slot.samplesToTick == 0) {
                // A tick of no length would tick for ever without mixing a sample: the rest of
                // the block is mixed untimed, one tick per block.
                MixChannels(*slot.client, dest, remaining);
                break;
            }
        }
    }
}

void Mixer::MixChannels(MixerClient &client, int32_t *dest, uint32_t sampleCount)
{
    const bool stereo = formatFlags & MIXER_STEREO;
    const uint32_t channelCount = client.BeginSegment(stereo);
    params.dest = dest;
    params.frameCount = stereo ? sampleCount / 2 : sampleCount;

    for (uint32_t c = 0; c < channelCount; ++c) {
        ChannelMix mix;
        if (!client.DescribeChannel(c, mix)) {
            continue;
        }
        // 12 bits of fraction: the rate times 4096 stays within 32 bits for every rate a client
        // gives (535232 Hz at most).
        const uint32_t q = (mix.rate * 4096) / outputRate;
        mix.stepInt = q >> 12;
        mix.stepFrac = (q & 0xFFF) << 4;
        const uint32_t pan = std::min(mix.pan, 256u);
        const uint32_t volLeft = (mix.level * (256 - pan)) >> 18;
        const uint32_t volRight = (mix.level * pan) >> 18;
        // The routines take factors 0..64 only: such a channel sits this segment out.
        if (volLeft <= 64 && volRight <= 64 && mix.hasSample) {
            MixChannel(mix, volLeft, volRight);
        }
        client.ChannelMixed(c, mix);
    }
}

void Mixer::MixChannel(ChannelMix &mix, uint32_t volLeft, uint32_t volRight)
{
    const bool sixteenBit = mix.format & SAMPLE_16BIT;
    const uint32_t shift = sixteenBit ? 1 : 0;
    const uint32_t count = mix.length >> shift;
    // A channel's sample keeps one zero sample after its data: it is readable as the last
    // follower.
    const uint32_t readable = mix.data ? count + 1 : 0;
    // The loop end is exclusive, as an effect voice's is; in samples the loop is what lies
    // between the two ends.
    const uint32_t loopStart = mix.loopStart >> shift;
    const uint32_t loopEnd = mix.loopEnd >> shift;
    const SampleBounds bounds
        = FitToData(LoopKindOf(mix.format), count, readable, loopStart, loopEnd - loopStart, loopEnd);

    params.data = mix.data;
    params.flags = static_cast<uint8_t>(mix.flags);
    SetBounds(params, bounds);
    params.posInt = mix.posInt;
    params.posFrac = mix.posFrac;
    params.stepInt = mix.stepInt;
    params.stepFrac = mix.stepFrac;
    params.volLeft = volLeft;
    params.volRight = volRight;
    SelectMixRoutine(sixteenBit, bounds.loop, OutputModeOf(formatFlags, mix.flags))(params);

    mix.posInt = params.posInt;
    mix.posFrac = params.posFrac;
    mix.flags = params.flags;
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
