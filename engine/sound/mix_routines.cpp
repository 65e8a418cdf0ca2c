// mix_routines.cpp -- the eighteen mixing routines: one template over sample width, loop kind and
// output mode, each of the three a small policy
#include "engine/sound/mix_routines.h"

#include "engine/sound/voice_flags.h"
#include "platform/attributes.h"

#include <cstring>

namespace tarn {
namespace {

// Inside a call the position is one 64-bit fixed-point number: the integer position in bits
// 16..47, the 16-bit fraction below. Adding or subtracting the step the same way carries or
// borrows out of the fraction into the integer, and the integer part read back as 32 bits wraps
// exactly as a separate 32-bit integer would; bits above 47 never reach it.
using Fixed = uint64_t;

TARN_ALWAYS_INLINE Fixed MakeFixed(uint32_t whole, uint32_t fraction)
{
    return (Fixed(whole) << 16) | (fraction & 0xFFFF);
}
TARN_ALWAYS_INLINE uint32_t WholePart(Fixed value) { return static_cast<uint32_t>(value >> 16); }
TARN_ALWAYS_INLINE uint32_t FractionPart(Fixed value) { return static_cast<uint32_t>(value) & 0xFFFF; }

// Where the position stands after a whole call, worked out once. 128 bits, so that no step and
// frame count can wrap it back below a boundary it has passed.
__extension__ typedef unsigned __int128 WideFixed;

// ---- Sample formats: the interpolated value at integer index i and fraction f, about four
// times the 16-bit value of the sample. Both read s[i] and s[i + 1].

template <typename Sample> struct SampleFormat;

template <> struct SampleFormat<int8_t> {
    // (a × 65536 + (b − a) × f) >> 6: a full-scale 127 gives 130048.
    static TARN_ALWAYS_INLINE int32_t Value(const uint8_t *data, uint32_t i, uint32_t f)
    {
        const int32_t a = static_cast<int8_t>(data[i]);
        const int32_t b = static_cast<int8_t>(data[size_t(i) + 1]);
        return (a * 65536 + (b - a) * static_cast<int32_t>(f)) >> 6;
    }
};

template <> struct SampleFormat<int16_t> {
    // Effect samples sit at any byte offset inside their bank, so they are read bytewise; on the
    // machines we build for this is one plain load.
    static TARN_ALWAYS_INLINE int32_t Load(const uint8_t *data, size_t i)
    {
        int16_t s;
        std::memcpy(&s, data + 2 * i, sizeof s);
        return s;
    }
    // Both samples cut to 14 bits first, then (a × 65536 + (b − a) × f) >> 12: a full-scale
    // 32767 gives 131056. No intermediate leaves 32 bits.
    static TARN_ALWAYS_INLINE int32_t Value(const uint8_t *data, uint32_t i, uint32_t f)
    {
        const int32_t a = Load(data, i) >> 2;
        const int32_t b = Load(data, size_t(i) + 1) >> 2;
        return (a * 65536 + (b - a) * static_cast<int32_t>(f)) >> 12;
    }
};

// ---- Output modes: what one frame adds. Every product is v × factor modulo 2^32, added with
// 32-bit wrap-around, whatever the factor.

TARN_ALWAYS_INLINE void Accumulate(int32_t &entry, uint32_t product)
{
    entry = static_cast<int32_t>(static_cast<uint32_t>(entry) + product);
}

template <OutputMode O> struct OutputPolicy;

template <> struct OutputPolicy<OutputMode::Stereo> {
    static constexpr size_t kEntries = 2;
    static TARN_ALWAYS_INLINE void Add(int32_t *dest, int32_t v, uint32_t left, uint32_t right)
    {
        Accumulate(dest[0], static_cast<uint32_t>(v) * left);
        Accumulate(dest[1], static_cast<uint32_t>(v) * right);
    }
};

template <> struct OutputPolicy<OutputMode::Mono> {
    static constexpr size_t kEntries = 1;
    static TARN_ALWAYS_INLINE void Add(int32_t *dest, int32_t v, uint32_t left, uint32_t)
    {
        Accumulate(dest[0], static_cast<uint32_t>(v) * left);
    }
};

// The right side gets the left side's signal phase-inverted.
template <> struct OutputPolicy<OutputMode::Surround> {
    static constexpr size_t kEntries = 2;
    static TARN_ALWAYS_INLINE void Add(int32_t *dest, int32_t v, uint32_t left, uint32_t)
    {
        const uint32_t product = static_cast<uint32_t>(v) * left;
        Accumulate(dest[0], product);
        Accumulate(dest[1], 0u - product);
    }
};

// ---- Loop kinds that only run forwards: the boundary a forward-running position must stay
// below, what happens before a frame at or beyond it, and where the silent shortcut ends.

template <LoopKind L> struct LoopPolicy;

template <> struct LoopPolicy<LoopKind::None> {
    uint32_t length;

    explicit LoopPolicy(const MixParams &params)
        : length(params.length)
    {
    }
    uint32_t Boundary() const { return length; }
    // The sample has ended: the voice stops contributing and goes free.
    bool Cross(Fixed &, uint8_t &flags) const
    {
        flags &= ~VOICE_ACTIVE;
        return false;
    }
    Fixed SilentEnd(WideFixed end, uint8_t &flags) const
    {
        if ((end >> 16) >= length) {
            flags &= ~VOICE_ACTIVE;
        }
        return static_cast<Fixed>(end);
    }
};

template <> struct LoopPolicy<LoopKind::Forward> {
    uint32_t loopEnd;
    uint32_t loopLength;

    explicit LoopPolicy(const MixParams &params)
        : loopEnd(params.loopEnd)
        , loopLength(params.loopLength)
    {
    }
    uint32_t Boundary() const { return loopEnd; }
    // Subtracts the loop length as often as it takes to get below the loop end. Once is enough
    // while the step is at most the loop length; a larger step (or a position set far beyond the
    // loop) is brought back by the remainder, which is the same as repeated subtraction.
    bool Cross(Fixed &pos, uint8_t &) const
    {
        const uint32_t whole = WholePart(pos);
        const uint32_t beyond = whole - loopEnd;
        const uint32_t wrapped = beyond < loopLength ? whole - loopLength : loopEnd - loopLength + beyond % loopLength;
        pos = MakeFixed(wrapped, FractionPart(pos));
        return true;
    }
    Fixed SilentEnd(WideFixed end, uint8_t &) const
    {
        WideFixed whole = end >> 16;
        if (whole >= loopEnd) {
            whole = loopEnd - loopLength + (whole - loopEnd) % loopLength;
        }
        return MakeFixed(static_cast<uint32_t>(whole), static_cast<uint32_t>(end));
    }
};

// ---- The frame loops.

// Unlooped and forward-looped forms. The stereo forms first work out where the call would end:
// when that is still below the boundary (`willCross` 0) no frame of the call can reach it, and
// the frame loop carries no boundary test at all; when both factors are 0 they skip the frames
// and only move the position (the silent shortcut).
template <typename Sample, LoopKind L, OutputMode O> void MixOneWay(MixParams &params)
{
    using Format = SampleFormat<Sample>;
    using Out = OutputPolicy<O>;
    const LoopPolicy<L> loop(params);

    const uint8_t *TARN_RESTRICT data = static_cast<const uint8_t *>(params.data);
    int32_t *TARN_RESTRICT dest = params.dest;
    const uint32_t left = params.volLeft;
    const uint32_t right = params.volRight;
    const Fixed step = MakeFixed(params.stepInt, params.stepFrac);
    const uint32_t boundary = loop.Boundary();
    Fixed pos = MakeFixed(params.posInt, params.posFrac);
    uint8_t flags = params.flags;
    uint32_t remaining = params.frameCount;

    bool testEveryFrame = true;
    if constexpr (O == OutputMode::Stereo) {
        const WideFixed end = WideFixed(pos) + WideFixed(step) * remaining;
        const bool willCross = (end >> 16) >= boundary;
        params.willCross = willCross ? 1 : 0;
        if (left == 0 && right == 0) {
            pos = loop.SilentEnd(end, flags);
            remaining = 0;
        }
        testEveryFrame = willCross;
    }

    if (!testEveryFrame) {
        // Every frame position lies at or below the end position, which is below the boundary:
        // s[i] and s[i + 1] are inside the sample without a test. The test that would come
        // before the first frame cannot fire either.
        while (remaining != 0) {
            Out::Add(dest, Format::Value(data, WholePart(pos), FractionPart(pos)), left, right);
            dest += Out::kEntries;
            pos += step;
            --remaining;
        }
    } else {
        while (remaining != 0) {
            if (WholePart(pos) >= boundary && !loop.Cross(pos, flags)) {
                break;
            }
            Out::Add(dest, Format::Value(data, WholePart(pos), FractionPart(pos)), left, right);
            dest += Out::kEntries;
            pos += step;
            --remaining;
        }
    }

    params.posInt = WholePart(pos);
    params.posFrac = FractionPart(pos);
    params.flags = flags;
    params.remaining = remaining;
}

// Ping-pong loop, all output forms alike. A forward-running position at or beyond `loopEnd`
// turns: the direction flips and the last step is taken back, without a frame. A backward-running
// position at or below `loopStart` (signed, so that a step below 0 counts as below) turns the
// same way. The voice never ends.
//
// Two turns in a row without a frame between would repeat for ever (the step spans the whole loop
// from where the voice stands, or it stands outside the loop). The voice then restarts forwards at
// the loop start, so every call still produces its frames. A backward run also never reads past
// `length`, so a position set beyond the sample turns instead of reading outside it.
template <typename Sample, OutputMode O> void MixPingPong(MixParams &params)
{
    using Format = SampleFormat<Sample>;
    using Out = OutputPolicy<O>;

    const uint8_t *TARN_RESTRICT data = static_cast<const uint8_t *>(params.data);
    int32_t *TARN_RESTRICT dest = params.dest;
    const uint32_t left = params.volLeft;
    const uint32_t right = params.volRight;
    const Fixed step = MakeFixed(params.stepInt, params.stepFrac);
    const uint32_t length = params.length;
    const uint32_t loopEnd = params.loopEnd;
    const int32_t loopStart = static_cast<int32_t>(params.loopStart);
    Fixed pos = MakeFixed(params.posInt, params.posFrac);
    bool backward = (params.flags & VOICE_BACKWARD) != 0;
    bool turned = false; // a turn was made and no frame since
    uint32_t remaining = params.frameCount;
    // A silent voice adds nothing: its runs between turns are counted instead of played, where the
    // position cannot wrap on the way (small steps, a loop and position inside 31 bits).
    const bool skipRuns = left == 0 && right == 0 && params.stepInt < 0x10000 && loopEnd < 0x80000000u
        && params.loopStart < 0x80000000u;

    while (remaining != 0) {
        if (skipRuns && (pos >> 47) == 0) {
            if (!backward && WholePart(pos) < loopEnd) {
                // Frames while the position stays below the loop end.
                const Fixed limit = Fixed(loopEnd) << 16;
                const uint64_t frames = step == 0 ? remaining : (limit - pos + step - 1) / step;
                const uint32_t run = frames < remaining ? static_cast<uint32_t>(frames) : remaining;
                pos += Fixed(run) * step;
                dest += size_t(run) * Out::kEntries;
                remaining -= run;
                turned = false;
                continue;
            }
            if (backward && static_cast<int32_t>(WholePart(pos)) > loopStart && WholePart(pos) < length) {
                // Frames while the position stays above the loop start.
                const Fixed floor = Fixed(static_cast<uint32_t>(loopStart) + 1) << 16;
                const uint64_t frames = step == 0 ? remaining : (pos - floor) / step + 1;
                const uint32_t run = frames < remaining ? static_cast<uint32_t>(frames) : remaining;
                pos -= Fixed(run) * step;
                dest += size_t(run) * Out::kEntries;
                remaining -= run;
                turned = false;
                continue;
            }
        }
        if (!backward) {
            if (WholePart(pos) < loopEnd) {
                do {
                    Out::Add(dest, Format::Value(data, WholePart(pos), FractionPart(pos)), left, right);
                    dest += Out::kEntries;
                    pos += step;
                    --remaining;
                } while (remaining != 0 && WholePart(pos) < loopEnd);
                turned = false;
                continue;
            }
        } else {
            const auto inside
                = [&](Fixed p) { return static_cast<int32_t>(WholePart(p)) > loopStart && WholePart(p) < length; };
            if (inside(pos)) {
                do {
                    Out::Add(dest, Format::Value(data, WholePart(pos), FractionPart(pos)), left, right);
                    dest += Out::kEntries;
                    pos -= step;
                    --remaining;
                } while (remaining != 0 && inside(pos));
                turned = false;
                continue;
            }
        }
        if (turned) {
            pos = MakeFixed(static_cast<uint32_t>(loopStart), 0);
            backward = false;
            turned = false;
            continue;
        }
        pos = backward ? pos + step : pos - step;
        backward = !backward;
        turned = true;
    }

    params.posInt = WholePart(pos);
    params.posFrac = FractionPart(pos);
    params.flags = backward ? (params.flags | VOICE_BACKWARD) : (params.flags & ~VOICE_BACKWARD);
    params.remaining = 0;
}

} // namespace

template <typename Sample, LoopKind L, OutputMode O> void MixSamples(MixParams &params)
{
    if (params.frameCount == 0) {
        return;
    }
    if constexpr (L == LoopKind::PingPong) {
        MixPingPong<Sample, O>(params);
    } else {
        MixOneWay<Sample, L, O>(params);
    }
}

// clang-format off
template void MixSamples<int8_t,  LoopKind::None,     OutputMode::Stereo>(MixParams &);
template void MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Stereo>(MixParams &);
template void MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Stereo>(MixParams &);
template void MixSamples<int16_t, LoopKind::None,     OutputMode::Stereo>(MixParams &);
template void MixSamples<int16_t, LoopKind::Forward,  OutputMode::Stereo>(MixParams &);
template void MixSamples<int16_t, LoopKind::PingPong, OutputMode::Stereo>(MixParams &);
template void MixSamples<int8_t,  LoopKind::None,     OutputMode::Mono>(MixParams &);
template void MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Mono>(MixParams &);
template void MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Mono>(MixParams &);
template void MixSamples<int16_t, LoopKind::None,     OutputMode::Mono>(MixParams &);
template void MixSamples<int16_t, LoopKind::Forward,  OutputMode::Mono>(MixParams &);
template void MixSamples<int16_t, LoopKind::PingPong, OutputMode::Mono>(MixParams &);
template void MixSamples<int8_t,  LoopKind::None,     OutputMode::Surround>(MixParams &);
template void MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Surround>(MixParams &);
template void MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Surround>(MixParams &);
template void MixSamples<int16_t, LoopKind::None,     OutputMode::Surround>(MixParams &);
template void MixSamples<int16_t, LoopKind::Forward,  OutputMode::Surround>(MixParams &);
template void MixSamples<int16_t, LoopKind::PingPong, OutputMode::Surround>(MixParams &);
// clang-format on

} // namespace tarn
