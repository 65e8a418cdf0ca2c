// pixel_blend.h -- the translucency formulas on two packed 16-bit pixels at once
#pragma once

#include <cstdint>

namespace tarn {

// The halving and quartering masks as the pair operations need them. A 32-bit shift moves the
// high pixel's low bits into the top of the low pixel, where a 16-bit shift brings in zeros; the
// masks of some layouts (5-5-5 keeps bit 15) would let those bits through, so the bits that a
// 16-bit shift clears are cleared here too. A pair then gives exactly two single pixels' results.
struct BlendMasks {
    uint32_t half = 0;
    uint32_t quarter = 0;
};

constexpr BlendMasks PairBlendMasks(uint32_t blendMaskHalf, uint32_t blendMaskQuarter)
{
    return { blendMaskHalf & 0x7FFF7FFFu, blendMaskQuarter & 0x3FFF3FFFu };
}

// Half of every channel of both pixels of `d`.
constexpr uint32_t HalfOf(uint32_t d, const BlendMasks &m) { return (d >> 1) & m.half; }

// A quarter of every channel.
constexpr uint32_t QuarterOf(uint32_t d, const BlendMasks &m) { return (d >> 2) & m.quarter; }

// How a frame's pixels meet the screen: the mode of the effect byte (bits 4..7).
enum class BlitMode : uint8_t {
    Opaque, // S
    ThreeQuarter, // S + a quarter of the background
    Half, // S + half of the background
    Quarter, // S + three quarters of the background
};

// The new screen pixels for source pixels `s` (already scaled by the colour row) over screen
// pixels `d`, on any word of packed pixels: a pair in 32 bits, four in 64, eight in a vector of
// 16-bit lanes, with `half` and `quarter` the masks widened to that word. The rows keep every
// channel's sum within its field, so the additions never carry into the next channel.
template <BlitMode M, typename Word> constexpr Word BlendWord(Word s, Word d, Word half, Word quarter)
{
    if constexpr (M == BlitMode::Opaque) {
        return s;
    } else if constexpr (M == BlitMode::ThreeQuarter) {
        return s + ((d >> 2) & quarter);
    } else if constexpr (M == BlitMode::Half) {
        return s + ((d >> 1) & half);
    } else { // three quarters of the background: a half plus half of that half
        const Word h = (d >> 1) & half;
        return s + h + ((h >> 1) & quarter);
    }
}

// The same two pixels at a time, or one in the low half.
template <BlitMode M> constexpr uint32_t Blend(uint32_t s, uint32_t d, const BlendMasks &m)
{
    return BlendWord<M>(s, d, m.half, m.quarter);
}

} // namespace tarn
