// mix_runs_simd128.cpp -- the mixing routines' runs eight frames at a time with WebAssembly's
// 128-bit vectors: the scalar form's integer arithmetic lane by lane, so the same bytes
#include "engine/sound/mix_runs.h"

#if defined(TARN_MIX_WASM_SIMD)

#include <cstring>
#include <wasm_simd128.h>

namespace tarn {
namespace {

#define TARN_SIMD_INLINE inline __attribute__((always_inline))

constexpr uint32_t kBlock = 8;

// The sample at the position and its follower in one word: two 16-bit samples in 32 bits, two
// 8-bit ones in the low 16. WebAssembly has no gather, so each lane's word is one plain load.
template <bool Wide> TARN_SIMD_INLINE int32_t SamplePair(const uint8_t *data, int64_t pos)
{
    const size_t i = static_cast<size_t>(pos >> 16);
    if constexpr (Wide) {
        int32_t word;
        std::memcpy(&word, data + 2 * i, sizeof word);
        return word;
    } else {
        uint16_t word;
        std::memcpy(&word, data + i, sizeof word);
        return word;
    }
}

// Four frames' interpolated values from their sample pairs and fractions (0..65535 in the low 16
// bits of `low`). The samples are sign-extended into whole lanes by shifting them to the top and
// back; 16-bit samples are cut to 14 bits by the same shift, as the scalar form cuts them. The
// lanes have a 32-bit multiply, so (a × 65536 + (b − a) × f) >> Shift is written as it reads.
template <bool Wide> TARN_SIMD_INLINE v128_t Interpolate(v128_t pairs, v128_t low)
{
    v128_t a, b;
    if constexpr (Wide) {
        a = wasm_i32x4_shr(wasm_i32x4_shl(pairs, 16), 18);
        b = wasm_i32x4_shr(pairs, 18);
    } else {
        a = wasm_i32x4_shr(wasm_i32x4_shl(pairs, 24), 24);
        b = wasm_i32x4_shr(wasm_i32x4_shl(pairs, 16), 24);
    }
    constexpr int kShift = Wide ? 12 : 6;
    const v128_t f = wasm_v128_and(low, wasm_i32x4_splat(0xFFFF));
    const v128_t sum = wasm_i32x4_add(wasm_i32x4_shl(a, 16), wasm_i32x4_mul(wasm_i32x4_sub(b, a), f));
    return wasm_i32x4_shr(sum, kShift);
}

TARN_SIMD_INLINE void AddInto(int32_t *dest, v128_t add)
{
    wasm_v128_store(dest, wasm_i32x4_add(wasm_v128_load(dest), add));
}

// Four frames' values into `dest`. Two-sided output doubles each value into its frame's two
// entries and multiplies by both sides' factors at once; the surround side's factor is the
// negated left one (the negated product is the product with the negated factor modulo 2^32).
template <OutputMode O> TARN_SIMD_INLINE int32_t *AddFrames(int32_t *dest, v128_t v, v128_t factors)
{
    if constexpr (O == OutputMode::Mono) {
        AddInto(dest, wasm_i32x4_mul(v, factors));
        return dest + 4;
    } else {
        AddInto(dest, wasm_i32x4_mul(wasm_i32x4_shuffle(v, v, 0, 0, 1, 1), factors));
        AddInto(dest + 4, wasm_i32x4_mul(wasm_i32x4_shuffle(v, v, 2, 2, 3, 3), factors));
        return dest + 8;
    }
}

template <bool Wide, OutputMode O>
uint32_t Run(
    const uint8_t *data, int32_t *dest, int64_t pos, int64_t step, uint32_t count, uint32_t left, uint32_t right)
{
    const uint32_t blocks = count / kBlock;
    const uint32_t second = O == OutputMode::Stereo ? right : 0u - left;
    const v128_t factors = O == OutputMode::Mono
        ? wasm_i32x4_splat(int32_t(left))
        : wasm_i32x4_make(int32_t(left), int32_t(second), int32_t(left), int32_t(second));
    // Fractions come from the low 32 bits of each position alone, which wrap harmlessly: lane
    // multiples of the step are worked out unsigned.
    const uint32_t s = static_cast<uint32_t>(step);
    v128_t low = wasm_i32x4_add(wasm_i32x4_splat(int32_t(static_cast<uint32_t>(pos))),
        wasm_i32x4_make(0, int32_t(s), int32_t(2 * s), int32_t(3 * s)));
    const v128_t halfBlock = wasm_i32x4_splat(int32_t(4 * s));
    const int64_t s1 = step, s2 = 2 * step, s3 = 3 * step, s4 = 4 * step, s5 = 5 * step, s6 = 6 * step, s7 = 7 * step;
    for (uint32_t b = 0; b != blocks; ++b) {
        const v128_t first = wasm_i32x4_make(SamplePair<Wide>(data, pos), SamplePair<Wide>(data, pos + s1),
            SamplePair<Wide>(data, pos + s2), SamplePair<Wide>(data, pos + s3));
        const v128_t later = wasm_i32x4_make(SamplePair<Wide>(data, pos + s4), SamplePair<Wide>(data, pos + s5),
            SamplePair<Wide>(data, pos + s6), SamplePair<Wide>(data, pos + s7));
        dest = AddFrames<O>(dest, Interpolate<Wide>(first, low), factors);
        low = wasm_i32x4_add(low, halfBlock);
        dest = AddFrames<O>(dest, Interpolate<Wide>(later, low), factors);
        low = wasm_i32x4_add(low, halfBlock);
        pos += kBlock * step;
    }
    return blocks * kBlock;
}

} // namespace

extern const MixRunKernels kSimd128MixRuns = { {
    { &Run<false, OutputMode::Stereo>, &Run<false, OutputMode::Mono>, &Run<false, OutputMode::Surround> },
    { &Run<true, OutputMode::Stereo>, &Run<true, OutputMode::Mono>, &Run<true, OutputMode::Surround> },
} };

} // namespace tarn

#endif
