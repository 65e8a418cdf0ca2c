// xm_render_bench.cpp -- each corpus module mixed for 60 s of 44100 Hz 16-bit stereo output
#include "bench/music/xm_render.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace tarn {
namespace {

constexpr uint64_t kSeconds = 60;

void BM_RenderModule(benchmark::State &state, const std::string &path)
{
    const std::vector<uint8_t> file = ReadWholeFile(path);
    for (auto _ : state) {
        uint64_t checksum = 0;
        if (!RenderModule(file, kSeconds * kRenderRate, checksum)) {
            state.SkipWithError("module does not load");
            return;
        }
        benchmark::DoNotOptimize(checksum);
    }
    state.counters["x_realtime"]
        = benchmark::Counter(double(state.iterations()) * kSeconds, benchmark::Counter::kIsRate);
}

// One benchmark per corpus module, registered before main runs.
const bool kRegistered = [] {
    for (const std::string &path : CorpusModules()) {
        const std::string name = "BM_RenderModule/" + std::filesystem::path(path).stem().string();
        benchmark::RegisterBenchmark(name.c_str(), BM_RenderModule, path)->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
} // namespace tarn
