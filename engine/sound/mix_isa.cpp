// mix_isa.cpp -- choosing the mixing routines' instruction set: once from the processor (or the
// environment), or on request for tests and benchmarks
#include "engine/sound/mix_isa.h"

#include "engine/sound/mix_runs.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tarn {
namespace {

constexpr uint8_t kUnchosen = 0xFF;

// Read on every routine call, possibly on the streaming thread while a test switches forms.
std::atomic<uint8_t> g_isa { kUnchosen };

MixIsa ChooseAtStart()
{
    if (const char *name = std::getenv("TARN_MIX_ISA")) {
        for (MixIsa isa : kAllMixIsas) {
            if (std::strcmp(name, MixIsaName(isa)) == 0 && MixIsaSupported(isa)) {
                return isa;
            }
        }
    }
    for (MixIsa fastest : { MixIsa::Avx2, MixIsa::Simd128, MixIsa::Sse2 }) {
        if (MixIsaSupported(fastest)) {
            return fastest;
        }
    }
    return MixIsa::Scalar;
}

} // namespace

const char *MixIsaName(MixIsa isa)
{
    switch (isa) {
    case MixIsa::Scalar:
        return "scalar";
    case MixIsa::Sse2:
        return "sse2";
    case MixIsa::Avx2:
        return "avx2";
    case MixIsa::Simd128:
        return "simd128";
    }
    return "?";
}

bool MixIsaSupported(MixIsa isa)
{
    switch (isa) {
    case MixIsa::Scalar:
        return true;
#if defined(TARN_MIX_X86)
    case MixIsa::Sse2:
        return true; // part of every x86-64 processor
    case MixIsa::Avx2:
        __builtin_cpu_init(); // the first call may come before the runtime has run it
        return __builtin_cpu_supports("avx2");
#else
    case MixIsa::Sse2:
    case MixIsa::Avx2:
        return false;
#endif
    case MixIsa::Simd128:
#if defined(TARN_MIX_WASM_SIMD)
        return true;
#else
        return false;
#endif
    }
    return false;
}

MixIsa MixInstructionSet()
{
    uint8_t isa = g_isa.load(std::memory_order_relaxed);
    if (isa == kUnchosen) {
        isa = static_cast<uint8_t>(ChooseAtStart());
        g_isa.store(isa, std::memory_order_relaxed);
    }
    return static_cast<MixIsa>(isa);
}

bool SetMixInstructionSet(MixIsa isa)
{
    if (!MixIsaSupported(isa)) {
        return false;
    }
    g_isa.store(static_cast<uint8_t>(isa), std::memory_order_relaxed);
    return true;
}

MixRunKernel ActiveMixRunKernel(bool sixteenBit, OutputMode mode)
{
    [[maybe_unused]] const size_t width = sixteenBit ? 1 : 0;
    [[maybe_unused]] const size_t output = static_cast<size_t>(mode);
    // Only the forms this build has are named; the others are never chosen (MixIsaSupported).
    switch (MixInstructionSet()) {
#if defined(TARN_MIX_X86)
    case MixIsa::Sse2:
        return kSse2MixRuns.run[width][output];
    case MixIsa::Avx2:
        return kAvx2MixRuns.run[width][output];
#endif
#if defined(TARN_MIX_WASM_SIMD)
    case MixIsa::Simd128:
        return kSimd128MixRuns.run[width][output];
#endif
    default:
        return nullptr;
    }
}

} // namespace tarn
