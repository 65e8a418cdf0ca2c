// mix_runs_avx2.cpp -- the mixing routines' runs eight frames at a time with AVX2, chosen at run
// time on processors that have it: the SSE2 form's arithmetic on lanes twice as wide. Only the
// functions here are compiled for AVX2, and none of them is shared with other files.
#include "engine/sound/mix_runs.h"

#if defined(TARN_MIX_X86)

#include <cstring>
#include <immintrin.h>

namespace tarn {
namespace {

#define TARN_AVX2 __attribute__((target("avx2")))
#define TARN_AVX2_INLINE inline __attribute__((target("avx2"), always_inline))

constexpr uint32_t kBlock = 8;

// The sample at the position and its follower: a 16-bit sample and the next as one 32-bit word,
// an 8-bit one and the next as one 16-bit word.
template <bool Wide> TARN_AVX2_INLINE uint32_t SamplePair(const uint8_t *data, int64_t pos)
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

// As the SSE2 form: a in the low and b in the high 16 bits of a lane, f in the low 16 bits.
template <int Shift> TARN_AVX2_INLINE __m256i Interpolate(__m256i ab, __m256i f)
{
    const __m256i d = _mm256_sub_epi16(_mm256_srli_epi32(ab, 16), ab);
    const __m256i product = _mm256_madd_epi16(d, f);
    const __m256i top = _mm256_add_epi16(ab, _mm256_and_si256(d, _mm256_srai_epi16(f, 15)));
    return _mm256_srai_epi32(_mm256_add_epi32(_mm256_slli_epi32(top, 16), product), Shift);
}

TARN_AVX2_INLINE void AddInto(int32_t *dest, __m256i add)
{
    __m256i *at = reinterpret_cast<__m256i *>(dest);
    _mm256_storeu_si256(at, _mm256_add_epi32(_mm256_loadu_si256(at), add));
}

// Eight frames' values into `dest`. Two-sided output doubles each value into the two entries of
// its frame and multiplies by the two sides' factors at once; the surround side's factor is the
// negated left one, as the negated product is the product with the negated factor modulo 2^32.
template <OutputMode O> TARN_AVX2_INLINE int32_t *AddFrames(int32_t *dest, __m256i v, __m256i factors)
{
    if constexpr (O == OutputMode::Mono) {
        AddInto(dest, _mm256_mullo_epi32(v, factors));
        return dest + 8;
    } else {
        const __m256i first = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
        const __m256i second = _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7));
        AddInto(dest, _mm256_mullo_epi32(first, factors));
        AddInto(dest + 8, _mm256_mullo_epi32(second, factors));
        return dest + 16;
    }
}

template <bool Wide, OutputMode O>
TARN_AVX2 uint32_t Run(
    const uint8_t *data, int32_t *dest, int64_t pos, int64_t step, uint32_t count, uint32_t left, uint32_t right)
{
    const uint32_t blocks = count / kBlock;
    // Lane multiples of the step's low 32 bits, worked out unsigned so that they wrap.
    const uint32_t s = static_cast<uint32_t>(step);
    const auto times = [s](uint32_t k) { return static_cast<int>(k * s); };
    const __m256i fractionMask = _mm256_set1_epi32(0xFFFF);
    const uint32_t second = O == OutputMode::Stereo ? right : 0u - left;
    const __m256i factors = O == OutputMode::Mono ? _mm256_set1_epi32(int(left))
                                                  : _mm256_setr_epi32(int(left), int(second), int(left), int(second),
                                                      int(left), int(second), int(left), int(second));
    const __m256i blockStep = _mm256_set1_epi32(times(kBlock));
    // Fractions come from the low 32 bits of each position alone, which wrap harmlessly.
    __m256i low = _mm256_add_epi32(_mm256_set1_epi32(int(static_cast<uint32_t>(pos))),
        _mm256_setr_epi32(0, times(1), times(2), times(3), times(4), times(5), times(6), times(7)));
    const int64_t s1 = step, s2 = 2 * step, s3 = 3 * step, s4 = 4 * step, s5 = 5 * step, s6 = 6 * step, s7 = 7 * step;
    for (uint32_t b = 0; b != blocks; ++b) {
        __m256i ab;
        if constexpr (Wide) {
            ab = _mm256_srai_epi16(
                _mm256_setr_epi32(int(SamplePair<true>(data, pos)), int(SamplePair<true>(data, pos + s1)),
                    int(SamplePair<true>(data, pos + s2)), int(SamplePair<true>(data, pos + s3)),
                    int(SamplePair<true>(data, pos + s4)), int(SamplePair<true>(data, pos + s5)),
                    int(SamplePair<true>(data, pos + s6)), int(SamplePair<true>(data, pos + s7))),
                2);
        } else {
            const __m128i words
                = _mm_setr_epi16(short(SamplePair<false>(data, pos)), short(SamplePair<false>(data, pos + s1)),
                    short(SamplePair<false>(data, pos + s2)), short(SamplePair<false>(data, pos + s3)),
                    short(SamplePair<false>(data, pos + s4)), short(SamplePair<false>(data, pos + s5)),
                    short(SamplePair<false>(data, pos + s6)), short(SamplePair<false>(data, pos + s7)));
            ab = _mm256_cvtepi8_epi16(words); // a and b each sign-extended into its 16-bit half
        }
        constexpr int kShift = Wide ? 12 : 6;
        dest = AddFrames<O>(dest, Interpolate<kShift>(ab, _mm256_and_si256(low, fractionMask)), factors);
        pos += kBlock * step;
        low = _mm256_add_epi32(low, blockStep);
    }
    return blocks * kBlock;
}

} // namespace

extern const MixRunKernels kAvx2MixRuns = { {
    { &Run<false, OutputMode::Stereo>, &Run<false, OutputMode::Mono>, &Run<false, OutputMode::Surround> },
    { &Run<true, OutputMode::Stereo>, &Run<true, OutputMode::Mono>, &Run<true, OutputMode::Surround> },
} };

} // namespace tarn

#endif
