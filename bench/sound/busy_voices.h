// busy_voices.h -- the mixer's busy load that the desktop benchmark and the browser's measurement
// share: 32 looping effects of either width at rates from 8363 to 44100 Hz, panned across the field
// (two of them surround), mixed into 1/16 s blocks of 44100 Hz 16-bit stereo
#pragma once

#include "engine/sound/mixer.h"

#include <cstdint>
#include <vector>

namespace tarn {

class BusyVoices {
public:
    static constexpr int kVoices = 32;
    static constexpr uint32_t kBlockBytes = 11024;
    static constexpr uint32_t kSampleBytes = 65536;

    BusyVoices()
        : data(kSampleBytes)
        , out(kBlockBytes)
        , effects(kVoices)
        , mixer(MIXER_16BIT | MIXER_STEREO, 44100, kVoices, out.data(), kBlockBytes)
    {
        uint32_t seed = 777;
        for (uint8_t &byte : data) {
            seed = seed * 1103515245 + 12345;
            byte = static_cast<uint8_t>(seed >> 16);
        }
        for (int i = 0; i < kVoices; ++i) {
            SampleRecord &effect = effects[size_t(i)];
            effect.data = data.data();
            effect.length = kSampleBytes;
            effect.loopStart = 1024 * uint32_t(i);
            effect.loopLength = kSampleBytes / 2;
            effect.rate = 8363 + 1100 * uint32_t(i);
            effect.format = (i % 3 == 2 ? LOOP_PINGPONG : LOOP_FORWARD) | (i % 2 ? SAMPLE_16BIT : 0);
            const uint16_t pan = i % 16 == 15 ? kSurroundPan : uint16_t(i * 8);
            mixer.PlaySample(&effect, pan, 48);
        }
    }

    // The mixer writes into `out` and reads `effects` where they were made.
    BusyVoices(const BusyVoices &) = delete;
    BusyVoices &operator=(const BusyVoices &) = delete;

    // The voice frames one block mixes.
    uint64_t FramesPerBlock() const { return uint64_t { mixer.BlockFrames() } * kVoices; }

    std::vector<uint8_t> data;
    std::vector<uint8_t> out;
    std::vector<SampleRecord> effects; // the voices' records stay where the mixer was told they are
    Mixer mixer;
};

} // namespace tarn
