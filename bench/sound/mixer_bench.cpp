// mixer_bench.cpp -- whole blocks: 32 busy effect voices mixed and converted
#include "engine/sound/mix_isa.h"
#include "engine/sound/mixer.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace tarn {
namespace {

// 32 looping effects of either width at rates from 8363 to 44100 Hz, panned across the field
// (two of them surround), mixed into 1/16 s blocks of 44100 Hz 16-bit stereo, under one
// instruction set.
void BM_MixBlock32Voices(benchmark::State &state, MixIsa isa)
{
    if (!SetMixInstructionSet(isa)) {
        state.SkipWithError("instruction set not supported on this processor");
        return;
    }
    constexpr uint32_t kBlockBytes = 11024;
    constexpr uint32_t kSampleBytes = 65536;
    std::vector<uint8_t> data(kSampleBytes);
    uint32_t seed = 777;
    for (uint8_t &byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    std::vector<uint8_t> out(kBlockBytes);
    Mixer mixer(MIXER_16BIT | MIXER_STEREO, 44100, 32, out.data(), kBlockBytes);
    for (int i = 0; i < 32; ++i) {
        SampleRecord effect;
        effect.data = data.data();
        effect.length = kSampleBytes;
        effect.loopStart = 1024 * uint32_t(i);
        effect.loopLength = kSampleBytes / 2;
        effect.rate = 8363 + 1100 * uint32_t(i);
        effect.format = (i % 3 == 2 ? LOOP_PINGPONG : LOOP_FORWARD) | (i % 2 ? SAMPLE_16BIT : 0);
        const uint16_t pan = i % 16 == 15 ? kSurroundPan : uint16_t(i * 8);
        mixer.PlaySample(&effect, pan, 48);
    }
    for (auto _ : state) {
        mixer.MixBlock();
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * mixer.BlockFrames() * 32);
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_MixBlock32Voices, scalar, MixIsa::Scalar);
BENCHMARK_CAPTURE(BM_MixBlock32Voices, sse2, MixIsa::Sse2);
BENCHMARK_CAPTURE(BM_MixBlock32Voices, avx2, MixIsa::Avx2);

} // namespace
} // namespace tarn
