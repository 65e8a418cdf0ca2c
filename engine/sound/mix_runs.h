// mix_runs.h -- the vector forms of the mixing routines' inner runs, one table per instruction
// set; internal to the mixing routines
#pragma once

#include "engine/sound/mix_isa.h"
#include "engine/sound/mix_routines.h"

#include <cstdint>

namespace tarn {

// A run of `count` frames in which every sample is followed by the next one in the data: frame k
// reads at position `pos` + k × `step` (48.16 fixed point; `step` is negative going backwards,
// and every position of the run is at least 0) and adds into `dest` as the output mode says.
// A kernel plays the largest multiple of its block width that fits in `count` and returns how
// many frames that is; the caller plays the rest one at a time.
using MixRunKernel = uint32_t (*)(
    const uint8_t *data, int32_t *dest, int64_t pos, int64_t step, uint32_t count, uint32_t left, uint32_t right);

// Indexed by 16-bit (0 or 1) and output mode.
struct MixRunKernels {
    MixRunKernel run[2][3];
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define TARN_MIX_X86 1
extern const MixRunKernels kSse2MixRuns;
extern const MixRunKernels kAvx2MixRuns;
#endif

// A WebAssembly build made with 128-bit vectors (-msimd128) has them on every engine that runs it:
// an engine without them refuses the whole module.
#if defined(__wasm_simd128__)
#define TARN_MIX_WASM_SIMD 1
extern const MixRunKernels kSimd128MixRuns;
#endif

// The kernel of the instruction set in use, or null for the scalar form.
MixRunKernel ActiveMixRunKernel(bool sixteenBit, OutputMode mode);

} // namespace tarn
