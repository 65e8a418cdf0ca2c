// mixer_bench.cpp -- whole blocks: 32 busy effect voices mixed and converted
#include "bench/sound/busy_voices.h"
#include "engine/sound/mix_isa.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace tarn {
namespace {

// The busy voices' blocks under one instruction set.
void BM_MixBlock32Voices(benchmark::State &state, MixIsa isa)
{
    if (!SetMixInstructionSet(isa)) {
        state.SkipWithError("instruction set not supported on this processor");
        return;
    }
    BusyVoices voices;
    for (auto _ : state) {
        voices.mixer.MixBlock();
        benchmark::DoNotOptimize(voices.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(voices.FramesPerBlock()));
    state.counters["blocks/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_MixBlock32Voices, scalar, MixIsa::Scalar);
BENCHMARK_CAPTURE(BM_MixBlock32Voices, sse2, MixIsa::Sse2);
BENCHMARK_CAPTURE(BM_MixBlock32Voices, avx2, MixIsa::Avx2);

} // namespace
} // namespace tarn
