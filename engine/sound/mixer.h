// mixer.h -- the software mixer: 32 effect voices and 8 music-player slots mixed into one block of
// 16-bit or 8-bit output per call
#pragma once

#include "engine/music/xm_module.h"
#include "engine/sound/mix_routines.h"
#include "engine/sound/voice_flags.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

namespace tarn {

class Mixer;

// Bits of `Mixer::formatFlags`.
constexpr uint32_t MIXER_16BIT = 0x01; // 16-bit signed output samples, else 8-bit unsigned
constexpr uint32_t MIXER_STEREO = 0x02; // two output samples per frame, left first

constexpr int kPlayerSlots = 8;
constexpr uint32_t kEmptyPatternBytes = 64; // 64 empty rows of one 0 byte each
constexpr uint32_t kFreqTableEntries = 768;
constexpr uint32_t kWaveTableEntries = 256;
constexpr uint16_t kSurroundPan = 0xFFFF;

// One tick of the music player in a slot, run by MixBlock where the tick falls; it acts on the
// mixer's `currentPlayer`. The music player supplies it when it attaches a module.
using PlayerTickFn = void (*)(Mixer &mixer);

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

// Output samples per music-player tick at `bpm` beats per minute (at least one frame's worth).
uint32_t PlayerTickSamples(uint32_t outputRate, uint32_t bpm, uint32_t formatFlags);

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
    // Mixes one block: the attached players with their ticks where they fall, then the effect
    // voices, then the clipped conversion into `output`. The caller holds the sound mutex.
    void MixBlock();
    // Starts `sample` on the lowest free voice; the voice index, or -1 for a null sample or when
    // every voice is busy. Game thread, without the sound mutex. Pan 0..256 or 0xFFFF
    // (surround), volume 0..64; values outside are taken at the nearest end when mixing.
    int32_t PlaySample(const SampleRecord *sample, uint16_t pan, int16_t volume);
    // Frees the empty pattern block, the voices and the accumulator; later blocks are silence.
    void Release();

    // Starts playback of a loaded module in the first free player slot, `tick` being the music
    // player's tick: the slot 0..7, or -1 when the module is already playing, was not loaded, or
    // every slot is taken (the module then stays marked as playing). The first tick runs before
    // the first sample of the module is mixed. Caller holds the sound mutex.
    int32_t AttachPlayer(XmModule &module, PlayerTickFn tick);
    // The position, its pattern number and the next row of the module in `slot`; false, with
    // nothing written, when the slot is empty. Caller holds the sound mutex.
    bool GetPlayerPosition(int32_t slot, uint32_t &position, uint32_t &pattern, uint32_t &row) const;
    // Stores `volume`, clamped to 0..64, as the global volume of the module in `slot`; nothing
    // when the slot is empty. Safe without the sound mutex: one atomic store.
    void SetPlayerVolume(int32_t slot, int32_t volume);

    // Mixes `sampleCount` output samples of every channel of `currentPlayer` into `dest`.
    void MixChannels(int32_t *dest, uint32_t sampleCount);
    // Mixes one effect voice over the whole block.
    void MixVoice(Voice &voice);

    uint32_t formatFlags;
    int32_t voiceCount;
    std::unique_ptr<Voice[]> voices;
    uint8_t *output;
    std::unique_ptr<int32_t[]> mixBuffer; // blockSamples entries, stereo interleaved
    uint32_t blockBytes;
    uint32_t blockSamples;
    uint32_t blockFrames;
    uint32_t outputRate;
    std::array<XmModule *, kPlayerSlots> players {}; // null: free slot
    std::array<PlayerTickFn, kPlayerSlots> playerTicks {}; // the tick of each attached player
    XmModule *currentPlayer = nullptr;
    std::unique_ptr<uint8_t[]> emptyPattern; // kEmptyPatternBytes zero bytes
    MixParams params; // the one block shared with the routines
    uint8_t effectsVolume;
    // FREQ[i] = 535232 × 2^(−i/768): the linear table's frequencies in Hz for one octave.
    std::array<uint32_t, kFreqTableEntries> freqTable {};
    // 256 × sin(k × π / 128), truncated toward zero; the player's sine waveform.
    std::array<int16_t, kWaveTableEntries> waveTable {};
};

} // namespace tarn
