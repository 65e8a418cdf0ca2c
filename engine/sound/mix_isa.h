// mix_isa.h -- which instruction set the mixing routines play their runs of frames with
#pragma once

#include <cstdint>

namespace tarn {

// Every form produces the same bytes; they differ only in speed. Scalar is the reference and the
// form for processors without a vector form; Simd128 is WebAssembly's 128-bit vector extension.
enum class MixIsa : uint8_t { Scalar, Sse2, Avx2, Simd128 };

// The forms a build for this target may have (tests and benchmarks walk them).
#if defined(__wasm__)
inline constexpr MixIsa kAllMixIsas[] = { MixIsa::Scalar, MixIsa::Simd128 };
#else
inline constexpr MixIsa kAllMixIsas[] = { MixIsa::Scalar, MixIsa::Sse2, MixIsa::Avx2 };
#endif

const char *MixIsaName(MixIsa isa); // "scalar", "sse2", "avx2", "simd128"

// Whether this build and this processor can run the form.
bool MixIsaSupported(MixIsa isa);

// The form in use. Until a call to SetMixInstructionSet it is the one named by the environment
// variable TARN_MIX_ISA when that is supported, else the fastest supported one.
MixIsa MixInstructionSet();

// Switches form for the calls that follow; false, and nothing changed, when it is not supported.
bool SetMixInstructionSet(MixIsa isa);

} // namespace tarn
