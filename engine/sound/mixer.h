// mixer.h -- the software mixer: 32 effect voices and 8 client slots (music players) mixed into
// one block of 16-bit or 8-bit output per call
#pragma once

#include "engine/sound/mix_routines.h"
#include "engine/sound/mixer_client.h"
#include "engine/sound/voice_flags.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tarn {

// Bits of the mixer's format flags.
constexpr uint32_t MIXER_16BIT = 0x01; // 16-bit signed output samples, else 8-bit unsigned
constexpr uint32_t MIXER_STEREO = 0x02; // two output samples per frame, left first

constexpr int kPlayerSlots = 8;
constexpr uint16_t kSurroundPan = 0xFFFF;

// The effect record PlaySample reads: a sound of the effect bank. Offsets and lengths in bytes.
struct SampleRecord {
    uint32_t length = 0;
    uint32_t loopStart = 0;
    uint32_t loopLength = 0;
    uint32_t rate = 0; // Hz
    uint32_t format = 0; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
    const void *data = nullptr;
};

// One sound-effect voice. PlaySample (game thread) fills a voice whose VOICE_ACTIVE is clear and
// publishes it by storing `flags` last; the mixer reads nothing but `flags` until it sees
// VOICE_ACTIVE there, and hands the voice back by storing `flags` after everything else.
struct Voice {
    std::atomic<uint32_t> flags { 0 }; // VOICE_* bits
    uint32_t format = 0; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
    const void *data = nullptr;
    uint32_t rate = 0; // Hz, only for the step
    uint32_t length = 0; // bytes
    int32_t volume = 0; // 0..64
    uint32_t posInt = 0; // samples
    uint32_t posFrac = 0; // 1/65536 sample
    uint32_t stepInt = 0; // per output frame
    uint32_t stepFrac = 0; // 0..65535
    uint32_t loopStart = 0; // bytes
    uint32_t loopEnd = 0; // bytes, exclusive
    uint16_t pan = 0; // 0 left, 128 centre, 256 right, 0xFFFF surround
};

// Clips a block of accumulated samples (10 fractional bits below the output range) into the
// output format of `formatFlags`: 16-bit signed, or 8-bit unsigned around 128.
void ConvertBlock(const int32_t *mixed, uint32_t count, uint32_t formatFlags, uint8_t *output);

class Mixer {
public:
    // `blockBytes` output bytes are mixed per block; `output` is where the first block goes.
    Mixer(uint32_t formatFlags, uint32_t outputRate, int32_t voiceCount, uint8_t *output, uint32_t blockBytes);
    Mixer(const Mixer &) = delete;
    Mixer &operator=(const Mixer &) = delete;

    // Where the next block is written.
    void SetOutput(uint8_t *output);
    // Mixes one block: the attached clients with their ticks where they fall, then the effect
    // voices, then the clipped conversion into `output`. The caller holds the sound mutex.
    void MixBlock();
    // Starts `sample` on the lowest free voice; the voice index, or -1 for a null sample or when
    // every voice is busy. Game thread, without the sound mutex. Pan 0..256 or 0xFFFF
    // (surround), volume 0..64; values outside are taken at the nearest end when mixing.
    int32_t PlaySample(const SampleRecord *sample, uint16_t pan, int16_t volume);
    // Silences every voice playing from the bytes [begin, end]: their memory is about to go.
    // Caller holds the sound mutex.
    void StopVoicesIn(const void *begin, const void *end);
    // Frees the voices and the accumulator; later blocks are silence.
    void Release();

    // Puts `client` in the first free slot with its first tick due before the next sample; the
    // slot 0..7, or -1 when every slot is taken. Caller holds the sound mutex.
    int32_t Attach(MixerClient &client);
    // Empties `slot`; nothing for an empty or invalid slot. Caller holds the sound mutex.
    void Detach(int32_t slot);
    // The client in `slot`; null for an empty or invalid slot.
    MixerClient *Client(int32_t slot) const;
    // Output samples from the mixing position of `slot` to its client's next tick (0: due now).
    uint32_t SamplesToTick(int32_t slot) const;
    // Moves the next tick of `slot` to `samples` output samples from the mixing position.
    void SetSamplesToTick(int32_t slot, uint32_t samples);

    // Mixes `sampleCount` output samples of every channel `client` describes into `dest`.
    void MixChannels(MixerClient &client, int32_t *dest, uint32_t sampleCount);
    // Mixes one effect voice over the whole block.
    void MixVoice(Voice &voice);

    uint32_t FormatFlags() const { return formatFlags; }
    uint32_t OutputRate() const { return outputRate; }
    uint32_t BlockSamples() const { return blockSamples; }
    uint32_t BlockFrames() const { return blockFrames; }
    uint8_t EffectsVolume() const { return effectsVolume; }
    int32_t VoiceCount() const { return voiceCount; }
    // Voice `i` (0..VoiceCount() − 1); only while HasVoices().
    Voice &VoiceAt(int32_t i) { return voices[i]; }
    bool HasVoices() const { return voices != nullptr; }
    // The accumulated samples of the last block (BlockSamples() entries, stereo interleaved); null
    // once released.
    const int32_t *MixBuffer() const { return mixBuffer.get(); }
    // The parameter block as the last routine call left it.
    MixParams &LastParams() { return params; }

private:
    struct Slot {
        MixerClient *client = nullptr; // null: free
        uint32_t samplesToTick = 0;
    };

    void MixClient(Slot &slot);
    void MixChannel(ChannelMix &mix, uint32_t volLeft, uint32_t volRight);

    uint32_t formatFlags;
    int32_t voiceCount;
    std::unique_ptr<Voice[]> voices;
    uint8_t *output;
    std::unique_ptr<int32_t[]> mixBuffer; // blockSamples entries, stereo interleaved
    uint32_t blockSamples;
    uint32_t blockFrames;
    uint32_t outputRate;
    std::array<Slot, kPlayerSlots> slots {};
    MixParams params; // the one block shared with the routines
    uint8_t effectsVolume;
};

} // namespace tarn
