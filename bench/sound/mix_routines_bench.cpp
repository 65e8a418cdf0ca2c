// mix_routines_bench.cpp -- frames per second of each of the eighteen mixing routines
#include "engine/sound/mix_routines.h"
#include "engine/sound/voice_flags.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace tarn {
namespace {

constexpr uint32_t kFrames = 882; // one player tick at 44100 Hz, 125 beats per minute
constexpr uint32_t kSampleCount = 32768; // samples of the voice
constexpr uint32_t kLoopStart = 4096;
constexpr uint32_t kLoopEnd = kSampleCount - 1;

// A voice stepping 0.7586 samples per frame (a C-4 of 33452 Hz at 44100 Hz), both sides audible,
// mixed in tick-sized calls. Unlooped voices start over when they reach the end; looped ones run
// on, so the forward and ping-pong forms cross their loop boundaries as they would in a song.
void BM_Mix(benchmark::State &state, bool sixteenBit, LoopKind loop, OutputMode mode)
{
    std::vector<uint8_t> data((kSampleCount + 1) * (sixteenBit ? 2 : 1));
    uint32_t seed = 12345;
    for (uint8_t &byte : data) {
        seed = seed * 1103515245 + 12345;
        byte = static_cast<uint8_t>(seed >> 16);
    }
    std::vector<int32_t> dest(2 * kFrames, 0);
    const MixRoutine routine = SelectMixRoutine(sixteenBit, loop, mode);

    MixParams params;
    params.data = data.data();
    params.length = kSampleCount;
    params.loopStart = kLoopStart;
    params.loopEnd = kLoopEnd;
    params.loopLength = kLoopEnd - kLoopStart;
    params.stepInt = 0;
    params.stepFrac = 49712;
    params.volLeft = 40;
    params.volRight = 24;
    params.frameCount = kFrames;
    params.flags = VOICE_ACTIVE;
    for (auto _ : state) {
        if (!(params.flags & VOICE_ACTIVE)) {
            params.posInt = 0;
            params.flags = VOICE_ACTIVE;
        }
        params.dest = dest.data();
        routine(params);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFrames);
}

// clang-format off
BENCHMARK_CAPTURE(BM_Mix, Mix8NoLoopStereo,      false, LoopKind::None,     OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix8ForwardStereo,     false, LoopKind::Forward,  OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix8PingPongStereo,    false, LoopKind::PingPong, OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix16NoLoopStereo,     true,  LoopKind::None,     OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix16ForwardStereo,    true,  LoopKind::Forward,  OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix16PingPongStereo,   true,  LoopKind::PingPong, OutputMode::Stereo);
BENCHMARK_CAPTURE(BM_Mix, Mix8NoLoopMono,        false, LoopKind::None,     OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix8ForwardMono,       false, LoopKind::Forward,  OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix8PingPongMono,      false, LoopKind::PingPong, OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix16NoLoopMono,       true,  LoopKind::None,     OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix16ForwardMono,      true,  LoopKind::Forward,  OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix16PingPongMono,     true,  LoopKind::PingPong, OutputMode::Mono);
BENCHMARK_CAPTURE(BM_Mix, Mix8NoLoopSurround,    false, LoopKind::None,     OutputMode::Surround);
BENCHMARK_CAPTURE(BM_Mix, Mix8ForwardSurround,   false, LoopKind::Forward,  OutputMode::Surround);
BENCHMARK_CAPTURE(BM_Mix, Mix8PingPongSurround,  false, LoopKind::PingPong, OutputMode::Surround);
BENCHMARK_CAPTURE(BM_Mix, Mix16NoLoopSurround,   true,  LoopKind::None,     OutputMode::Surround);
BENCHMARK_CAPTURE(BM_Mix, Mix16ForwardSurround,  true,  LoopKind::Forward,  OutputMode::Surround);
BENCHMARK_CAPTURE(BM_Mix, Mix16PingPongSurround, true,  LoopKind::PingPong, OutputMode::Surround);
// clang-format on

} // namespace
} // namespace tarn
