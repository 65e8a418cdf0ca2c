// mix_runs_sse2.cpp -- the mixing routines' runs eight frames at a time with SSE2, the x86-64
// baseline: integer arithmetic only, the same truncations as the scalar form, so the same bytes
#include "engine/sound/mix_runs.h"

#if defined(TARN_MIX_X86)

#include <cstring>
#include <emmintrin.h>

namespace tarn {
namespace {

#define TARN_SSE2_INLINE inline __attribute__((always_inline))

constexpr uint32_t kBlock = 8;

// The sample at the position and its follower: a 16-bit sample and the next as one 32-bit word,
// an 8-bit one and the next as one 16-bit word.
template <bool Wide> TARN_SSE2_INLINE uint32_t SamplePair(const uint8_t *data, int64_t pos)
{
    const size_t i = static_cast<size_t>(pos >> 16);
    if constexpr (Wide) {
        uint32_t word;
        std::memcpy(&word, data + 2 * i, sizeof word);
        return word;
    } else {
        uint16_t word;
        std::memcpy(&word, data + i, sizeof word);
        return word;
    }
}

// Lanes holding a in their low and b in their high 16 bits, and the fraction f (0..65535) in
// their low 16 bits: (a × 65536 + (b − a) × f) >> Shift. pmaddwd reads f as signed, which is
// f − 65536 from 32768 up; the missing (b − a) × 65536 turns a × 65536 into b × 65536 there.
template <int Shift> TARN_SSE2_INLINE __m128i Interpolate(__m128i ab, __m128i f)
{
    const __m128i d = _mm_sub_epi16(_mm_srli_epi32(ab, 16), ab); // low half b − a; high half × 0
    const __m128i product = _mm_madd_epi16(d, f);
    const __m128i top = _mm_add_epi16(ab, _mm_and_si128(d, _mm_srai_epi16(f, 15))); // low half a or b
    return _mm_srai_epi32(_mm_add_epi32(_mm_slli_epi32(top, 16), product), Shift);
}

// Lane-wise products modulo 2^32 with a factor per lane (SSE2 has no 32-bit multiply that keeps
// the low half). Factors below 65536, the mixer's own, take two 16-bit multiplies: the low half of
// v times f, plus the high half's product and the low half's carry, both 65536 up.
template <bool Small> struct Factors {
    __m128i lanes; // Small: each lane's factor in both of its 16-bit halves
    __m128i odd; // the odd lanes' factors moved to the even ones, for pmuludq

    explicit TARN_SSE2_INLINE Factors(uint32_t first, uint32_t second)
    {
        const auto lane = [](uint32_t f) { return int(Small ? f * 0x10001u : f); };
        lanes = _mm_setr_epi32(lane(first), lane(second), lane(first), lane(second));
        odd = _mm_srli_epi64(lanes, 32);
    }
    TARN_SSE2_INLINE __m128i Times(__m128i v) const
    {
        if constexpr (Small) {
            const __m128i low = _mm_mullo_epi16(v, lanes);
            const __m128i carry = _mm_mulhi_epu16(v, lanes);
            return _mm_add_epi32(low, _mm_slli_epi32(carry, 16));
        } else {
            const __m128i even = _mm_mul_epu32(v, lanes);
            const __m128i oddProducts = _mm_mul_epu32(_mm_srli_epi64(v, 32), odd);
            return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                _mm_shuffle_epi32(oddProducts, _MM_SHUFFLE(0, 0, 2, 0)));
        }
    }
};

TARN_SSE2_INLINE void AddInto(int32_t *dest, __m128i add)
{
    __m128i *at = reinterpret_cast<__m128i *>(dest);
    _mm_storeu_si128(at, _mm_add_epi32(_mm_loadu_si128(at), add));
}

// Four frames' values into `dest`, as the output mode adds them. Stereo doubles each value into
// its frame's two entries and multiplies by left and right at once; the factors are (left,
// right) for stereo, (left, left) otherwise.
template <OutputMode O, bool Small>
TARN_SSE2_INLINE int32_t *AddFrames(int32_t *dest, __m128i v, const Factors<Small> &factors)
{
    if constexpr (O == OutputMode::Mono) {
        AddInto(dest, factors.Times(v));
        return dest + 4;
    } else if constexpr (O == OutputMode::Stereo) {
        AddInto(dest, factors.Times(_mm_unpacklo_epi32(v, v)));
        AddInto(dest + 4, factors.Times(_mm_unpackhi_epi32(v, v)));
        return dest + 8;
    } else {
        const __m128i l = factors.Times(v);
        const __m128i r = _mm_sub_epi32(_mm_setzero_si128(), l); // the phase-inverted side
        AddInto(dest, _mm_unpacklo_epi32(l, r));
        AddInto(dest + 4, _mm_unpackhi_epi32(l, r));
        return dest + 8;
    }
}

template <bool Wide, OutputMode O, bool Small>
uint32_t RunWith(
    const uint8_t *data, int32_t *dest, int64_t pos, int64_t step, uint32_t count, uint32_t left, uint32_t right)
{
    const uint32_t blocks = count / kBlock;
    const Factors<Small> factors(left, O == OutputMode::Stereo ? right : left);
    const uint32_t s = static_cast<uint32_t>(step);
    // Fractions come from the low 32 bits of each position alone, which wrap harmlessly.
    const __m128i firstSteps = _mm_setr_epi32(0, int(s), int(2 * s), int(3 * s)) /* unsigned products: they wrap */;
    const __m128i halfBlock = _mm_set1_epi32(int(4 * s));
    const __m128i fractionMask = _mm_set1_epi32(0xFFFF);
    __m128i low = _mm_add_epi32(_mm_set1_epi32(int(static_cast<uint32_t>(pos))), firstSteps);
    const __m128i blockStep = _mm_set1_epi32(int(kBlock * s));
    for (uint32_t b = 0; b != blocks; ++b) {
        const __m128i f0 = _mm_and_si128(low, fractionMask);
        const __m128i f1 = _mm_and_si128(_mm_add_epi32(low, halfBlock), fractionMask);
        __m128i ab0;
        __m128i ab1;
        if constexpr (Wide) {
            const auto pair = [&](int k) { return int(SamplePair<true>(data, pos + k * step)); };
            ab0 = _mm_srai_epi16(_mm_setr_epi32(pair(0), pair(1), pair(2), pair(3)), 2);
            ab1 = _mm_srai_epi16(_mm_setr_epi32(pair(4), pair(5), pair(6), pair(7)), 2);
        } else {
            const auto pair = [&](int k) { return short(SamplePair<false>(data, pos + k * step)); };
            const __m128i words
                = _mm_setr_epi16(pair(0), pair(1), pair(2), pair(3), pair(4), pair(5), pair(6), pair(7));
            // Each byte doubled into a 16-bit lane and shifted down: the byte sign-extended.
            ab0 = _mm_srai_epi16(_mm_unpacklo_epi8(words, words), 8);
            ab1 = _mm_srai_epi16(_mm_unpackhi_epi8(words, words), 8);
        }
        constexpr int kShift = Wide ? 12 : 6;
        dest = AddFrames<O>(dest, Interpolate<kShift>(ab0, f0), factors);
        dest = AddFrames<O>(dest, Interpolate<kShift>(ab1, f1), factors);
        pos += kBlock * step;
        low = _mm_add_epi32(low, blockStep);
    }
    return blocks * kBlock;
}

template <bool Wide, OutputMode O>
uint32_t Run(
    const uint8_t *data, int32_t *dest, int64_t pos, int64_t step, uint32_t count, uint32_t left, uint32_t right)
{
    if (left <= 0xFFFF && right <= 0xFFFF) {
        return RunWith<Wide, O, true>(data, dest, pos, step, count, left, right);
    }
    return RunWith<Wide, O, false>(data, dest, pos, step, count, left, right);
}

} // namespace

extern const MixRunKernels kSse2MixRuns = { {
    { &Run<false, OutputMode::Stereo>, &Run<false, OutputMode::Mono>, &Run<false, OutputMode::Surround> },
    { &Run<true, OutputMode::Stereo>, &Run<true, OutputMode::Mono>, &Run<true, OutputMode::Surround> },
} };

} // namespace tarn

#endif
