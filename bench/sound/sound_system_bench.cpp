// sound_system_bench.cpp -- one streaming-thread refill of a 1/16 s block, against the block's
// own duration
#include "engine/music/sound_calls.h"
#include "platform/headless/headless_audio.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace tarn {
namespace {

// A bank of 32 long looping effects of either width at rates from 8363 to 44100 Hz.
std::vector<uint8_t> BusyBank()
{
    constexpr uint32_t kEffects = 32;
    constexpr uint32_t kSampleBytes = 32768;
    std::vector<uint8_t> file(4 * kEffects);
    uint32_t seed = 4711;
    for (uint32_t i = 0; i < kEffects; ++i) {
        const uint32_t at = static_cast<uint32_t>(file.size());
        for (int b = 0; b < 4; ++b)
            file[4 * i + b] = static_cast<uint8_t>(at >> (8 * b));
        const uint32_t header[6] = { kSampleBytes, 512 * i, kSampleBytes / 2, 8363 + 1100 * i,
            (i % 3 == 2 ? LOOP_PINGPONG : LOOP_FORWARD) | (i % 2 ? SAMPLE_16BIT : 0), 0 };
        for (uint32_t field : header)
            for (int b = 0; b < 4; ++b)
                file.push_back(static_cast<uint8_t>(field >> (8 * b)));
        for (uint32_t s = 0; s < kSampleBytes; ++s) {
            seed = seed * 1103515245 + 12345;
            file.push_back(static_cast<uint8_t>(seed >> 16));
        }
    }
    return file;
}

// The refill the streaming thread does on each wake-up (lock the half, mix, unlock, read the
// cursor, reset the event), with 32 busy effect voices at 44100 Hz 16-bit stereo.
// "block_share" is the time of one refill over the 1/16 s the block plays for.
void BM_StreamRefill32Voices(benchmark::State &state)
{
    HeadlessPlatform platform;
    SoundSystem sound;
    if (!SoundInit(sound, *platform.audio, platform.system)) {
        state.SkipWithError("no headless sound");
        return;
    }
    const auto bank = SfxBankFromBytes(BusyBank());
    for (int32_t i = 0; i < kEffectVoices; ++i)
        PlaySoundEffect(sound, bank.get(), i, i % 16 == 15 ? kSurroundPan : uint16_t(i * 8), 48);
    for (auto _ : state) {
        std::lock_guard lock(sound.mutex);
        RefillNextHalf(sound);
    }
    const double blockSeconds
        = double(sound.blockBytes) / sound.format.BytesPerFrame() / double(sound.format.sampleRate);
    state.counters["block_share"] = benchmark::Counter(
        double(state.iterations()) * blockSeconds, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SoundStop(sound);
}
BENCHMARK(BM_StreamRefill32Voices)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tarn
