// mix_routines_bench.cpp -- frames per second of each of the eighteen mixing routines, under each
// instruction set the processor has
#include "engine/sound/mix_isa.h"
#include "engine/sound/mix_routines.h"
#include "engine/sound/voice_flags.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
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
void BM_Mix(benchmark::State &state, MixIsa isa, bool sixteenBit, LoopKind loop, OutputMode mode)
{
    if (!SetMixInstructionSet(isa)) {
        state.SkipWithError((std::string(MixIsaName(isa)) + " is not supported on this processor").c_str());
        return;
    }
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

const char *LoopName(LoopKind loop)
{
    return loop == LoopKind::None ? "NoLoop" : loop == LoopKind::Forward ? "Forward" : "PingPong";
}

const char *ModeName(OutputMode mode)
{
    return mode == OutputMode::Stereo ? "Stereo" : mode == OutputMode::Mono ? "Mono" : "Surround";
}

// BM_Mix/Mix16ForwardStereo/avx2 and so on, in the order of the routine table.
[[maybe_unused]] const bool kRegistered = [] {
    for (OutputMode mode : { OutputMode::Stereo, OutputMode::Mono, OutputMode::Surround }) {
        for (bool wide : { false, true }) {
            for (LoopKind loop : { LoopKind::None, LoopKind::Forward, LoopKind::PingPong }) {
                for (MixIsa isa : kAllMixIsas) {
                    const std::string name = std::string("BM_Mix/Mix") + (wide ? "16" : "8") + LoopName(loop)
                        + ModeName(mode) + "/" + MixIsaName(isa);
                    benchmark::RegisterBenchmark(name.c_str(), BM_Mix, isa, wide, loop, mode);
                }
            }
        }
    }
    return true;
}();

} // namespace
} // namespace tarn
