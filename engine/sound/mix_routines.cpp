// mix_routines.cpp -- the eighteen mixing routines: one template over sample width, loop kind and
// output mode, each of the three a small policy
#include "engine/sound/mix_routines.h"

#include "engine/sound/mix_runs.h"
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

// The 32-bit integer part and the fraction: what is left of a position once it has wrapped.
constexpr Fixed kPositionMask = (Fixed(1) << 48) - 1;

// ---- Sample formats: the interpolated value between sample `a` and its follower `b` at
// fraction f, about four times the 16-bit value of the sample. The follower is s[a + 1] except
// where a loop sends the playback elsewhere.

template <typename Sample> struct SampleFormat;

template <> struct SampleFormat<int8_t> {
    // (a × 65536 + (b − a) × f) >> 6: a full-scale 127 gives 130048.
    static TARN_ALWAYS_INLINE int32_t Value(const uint8_t *data, size_t ia, size_t ib, uint32_t f)
    {
        const int32_t a = static_cast<int8_t>(data[ia]);
        const int32_t b = static_cast<int8_t>(data[ib]);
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
    static TARN_ALWAYS_INLINE int32_t Value(const uint8_t *data, size_t ia, size_t ib, uint32_t f)
    {
        const int32_t a = Load(data, ia) >> 2;
        const int32_t b = Load(data, ib) >> 2;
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
// below, the sample that follows sample i in playback, what happens before a frame at or beyond
// the boundary, and where a call that skips its frames ends.

template <LoopKind L> struct LoopPolicy;

template <> struct LoopPolicy<LoopKind::None> {
    uint32_t length;

    explicit LoopPolicy(const MixParams &params)
        : length(params.length)
    {
    }
    uint32_t Boundary() const { return length; }
    // Below it every sample is followed by the next one: here that is the whole sample.
    uint32_t Seam() const { return length; }
    // The last sample's follower is the one readable sample after the data.
    TARN_ALWAYS_INLINE size_t Follower(uint32_t i) const { return size_t(i) + 1; }
    // The sample has ended: the voice stops contributing and goes free.
    bool Cross(Fixed &, uint8_t &flags) const
    {
        flags &= ~VOICE_ACTIVE;
        return false;
    }
    // Where the frame loop would stop: at the first position at or beyond the end, with the
    // frames from there on left unproduced.
    Fixed SilentEnd(Fixed pos, Fixed step, uint32_t &remaining, uint8_t &flags) const
    {
        const Fixed limit = Fixed(length) << 16;
        const WideFixed end = WideFixed(pos) + WideFixed(step) * remaining;
        if ((end >> 16) < length) {
            remaining = 0;
            return static_cast<Fixed>(end);
        }
        // The frames up to the first position at or beyond the end (step > 0 here). When that is
        // the position after the call's last frame, no frame is left to find it and the voice
        // stays active until the next call.
        const uint64_t frames = pos >= limit ? 0 : (limit - pos + step - 1) / step;
        remaining -= static_cast<uint32_t>(frames);
        if (remaining != 0) {
            flags &= ~VOICE_ACTIVE;
        }
        return pos + frames * step;
    }
    void Settle(Fixed &) const { }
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
    uint32_t Seam() const { return loopEnd - 1; } // the loop's last sample
    // The loop's last sample is followed by its first: the sample the playback wraps to, not the
    // data that lies after the loop.
    TARN_ALWAYS_INLINE size_t Follower(uint32_t i) const
    {
        const uint32_t next = i + 1;
        return next == loopEnd ? next - loopLength : next;
    }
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
    Fixed SilentEnd(Fixed pos, Fixed step, uint32_t &remaining, uint8_t &) const
    {
        const WideFixed end = WideFixed(pos) + WideFixed(step) * remaining;
        remaining = 0;
        WideFixed whole = end >> 16;
        if (whole >= loopEnd) {
            whole = loopEnd - loopLength + (whole - loopEnd) % loopLength;
        }
        return MakeFixed(static_cast<uint32_t>(whole), static_cast<uint32_t>(end));
    }
    // A position the last step took to or beyond the loop end is wrapped before it is kept, as
    // the silent shortcut wraps it, so that both leave the voice in the same place.
    void Settle(Fixed &pos) const
    {
        if (WholePart(pos) >= loopEnd) {
            uint8_t unused = 0;
            Cross(pos, unused);
        }
    }
};

// ---- The frame loops.

// Shorter runs are not worth the call: no kernel plays fewer frames than this at once.
constexpr uint32_t kShortestVectorRun = 8;

// Plays as much of a run of `plain` frames (each sample followed by the next) as the vector
// kernel takes, when there is one, and leaves the rest to the caller's scalar loop.
template <OutputMode O>
TARN_ALWAYS_INLINE void RunVector(MixRunKernel kernel, const uint8_t *data, int32_t *TARN_RESTRICT &dest, int64_t &pos,
    int64_t step, uint32_t &plain, uint32_t left, uint32_t right)
{
    if (kernel == nullptr || plain < kShortestVectorRun) {
        return;
    }
    const uint32_t done = kernel(data, dest, pos, step, plain, left, right);
    pos += int64_t(done) * step;
    dest += size_t(done) * OutputPolicy<O>::kEntries;
    plain -= done;
}

// Unlooped and forward-looped forms. The stereo forms first work out where the call would end
// (`willCross` 1 when that is at or beyond the boundary); when both factors are 0 they skip the
// frames and only move the position (the silent shortcut), to where the frame loop would leave
// it.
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
    const MixRunKernel kernel = ActiveMixRunKernel(sizeof(Sample) == 2, O);
    const auto frame = [&](Fixed at) {
        const uint32_t i = WholePart(at);
        Out::Add(dest, Format::Value(data, i, loop.Follower(i), FractionPart(at)), left, right);
        dest += Out::kEntries;
    };

    if constexpr (O == OutputMode::Stereo) {
        const WideFixed end = WideFixed(pos) + WideFixed(step) * remaining;
        params.willCross = (end >> 16) >= boundary ? 1 : 0;
        if (left == 0 && right == 0) {
            pos = loop.SilentEnd(pos, step, remaining, flags);
            params.posInt = WholePart(pos);
            params.posFrac = FractionPart(pos);
            params.flags = flags;
            params.remaining = remaining;
            return;
        }
    }

    // Runs of frames: the frames below the seam are counted ahead and played without a test,
    // each sample followed by the next; the frames in a loop's last sample take its follower;
    // the boundary is tested once per run.
    const Fixed seam = Fixed(loop.Seam()) << 16;
    const Fixed limit = Fixed(boundary) << 16;
    while (remaining != 0) {
        pos &= kPositionMask;
        if (WholePart(pos) >= boundary && !loop.Cross(pos, flags)) {
            break;
        }
        uint32_t plain = 0;
        if (pos < seam) {
            const uint64_t frames = step == 0 ? remaining : (seam - pos + step - 1) / step;
            plain = frames < remaining ? static_cast<uint32_t>(frames) : remaining;
        }
        remaining -= plain;
        if (plain != 0) {
            // Below the seam the position is under 2^48: it reads the same as a signed number.
            int64_t at = static_cast<int64_t>(pos);
            RunVector<O>(kernel, data, dest, at, static_cast<int64_t>(step), plain, left, right);
            pos = static_cast<Fixed>(at);
        }
        for (; plain != 0; --plain) {
            const uint32_t i = WholePart(pos);
            Out::Add(dest, Format::Value(data, i, size_t(i) + 1, FractionPart(pos)), left, right);
            dest += Out::kEntries;
            pos += step;
        }
        while (remaining != 0 && pos >= seam && pos < limit) {
            frame(pos);
            pos += step;
            --remaining;
        }
    }
    pos &= kPositionMask;
    loop.Settle(pos);

    params.posInt = WholePart(pos);
    params.posFrac = FractionPart(pos);
    params.flags = flags;
    params.remaining = remaining;
}

// Ping-pong loop, all output forms alike. The loop plays from its first sample to its last and
// back, each end sample twice, as if the loop were followed by a mirrored copy of itself: a loop
// of L samples repeats every 2L. Forwards the position runs over [loopStart, loopEnd), backwards
// over (loopStart − 1, loopEnd − 1]; a position that leaves its range is reflected into the other
// direction. Interpolation reads only the loop's own samples there: the last sample's follower
// going forwards is itself, and below loopStart going backwards both samples are the first.
//
// The reflection is made through the virtual position x, 0 <= x < 2L: forwards x = pos −
// loopStart, backwards x = 2L − 1 − (pos − loopStart). A step adds to x in either direction, and
// a turn only changes how x is written, so any step, however wide, lands where x modulo 2L says.
// A position set before the loop plays forwards into it. The voice never ends.
template <typename Sample, OutputMode O> void MixPingPong(MixParams &params)
{
    using Format = SampleFormat<Sample>;
    using Out = OutputPolicy<O>;
    constexpr int64_t kOne = 65536;

    const uint8_t *TARN_RESTRICT data = static_cast<const uint8_t *>(params.data);
    int32_t *TARN_RESTRICT dest = params.dest;
    const uint32_t left = params.volLeft;
    const uint32_t right = params.volRight;
    // Signed 48.16 fixed point: a backward position just below a loop that starts at 0 has the
    // whole part −1, and no step (below 2^48) takes a position in range past 2^62.
    const int64_t step = static_cast<int64_t>(MakeFixed(params.stepInt, params.stepFrac));
    const int64_t first = params.loopStart;
    const int64_t last = int64_t(params.loopEnd) - 1;
    const int64_t start = first * kOne;
    const int64_t end = (last + 1) * kOne;
    const int64_t period = 2 * (end - start);
    bool backward = (params.flags & VOICE_BACKWARD) != 0;
    const int64_t whole = backward ? int64_t(static_cast<int32_t>(params.posInt)) : int64_t(params.posInt);
    int64_t pos = whole * kOne + (params.posFrac & 0xFFFF);
    uint32_t remaining = params.frameCount;
    const MixRunKernel kernel = ActiveMixRunKernel(sizeof(Sample) == 2, O);

    const int64_t inner = last * kOne; // below it a sample's follower lies inside the loop
    const auto add = [&](int64_t a, int64_t b, int64_t at) {
        Out::Add(dest, Format::Value(data, size_t(a), size_t(b), uint32_t(at) & 0xFFFF), left, right);
        dest += Out::kEntries;
    };
    const auto inRange = [&] { return backward ? pos > start - kOne && pos <= end - kOne : pos < end; };
    // Puts the virtual position x, 0 <= x < 2L, back as a position and a direction.
    const auto place = [&](int64_t x) {
        backward = x >= end - start;
        pos = backward ? start + period - kOne - x : start + x;
    };
    // Reflects a position outside the range of its direction into the loop.
    const auto fold = [&] {
        const int64_t x = backward ? period - kOne - (pos - start) : pos - start;
        const int64_t r = x % period;
        place(r < 0 ? r + period : r);
    };

    if (left == 0 && right == 0) {
        // Silent: nothing to add, so x moves by all the steps at once, exactly as frame by frame.
        if (!inRange()) {
            fold();
        }
        __extension__ typedef __int128 Wide;
        const Wide x = backward ? Wide(period - kOne - (pos - start)) : Wide(pos - start);
        const Wide moved = x + Wide(step) * remaining;
        if (moved < 0) {
            pos = start + static_cast<int64_t>(moved); // still before the loop
        } else {
            place(static_cast<int64_t>(moved % period));
        }
        remaining = 0;
    }

    while (remaining != 0) {
        if (!inRange()) {
            fold();
        }
        // Runs: inside the loop's inner samples each sample is followed by the next, so those
        // frames are counted ahead and played without a test; the frames at the ends (in the last
        // sample going forwards, at it or below the first going backwards) sound one sample.
        if (!backward) {
            uint32_t plain = 0;
            if (pos < inner) {
                const uint64_t frames = step == 0 ? remaining : uint64_t(inner - pos + step - 1) / uint64_t(step);
                plain = frames < remaining ? static_cast<uint32_t>(frames) : remaining;
            }
            remaining -= plain;
            RunVector<O>(kernel, data, dest, pos, step, plain, left, right);
            for (; plain != 0; --plain) {
                add(pos >> 16, (pos >> 16) + 1, pos);
                pos += step;
            }
            while (remaining != 0 && pos >= inner && pos < end) {
                add(last, last, pos);
                pos += step;
                --remaining;
            }
        } else {
            while (remaining != 0 && pos >= inner) { // only at the last sample itself
                add(last, last, pos);
                pos -= step;
                --remaining;
            }
            uint32_t plain = 0;
            if (pos >= start && pos < inner) {
                const uint64_t frames = step == 0 ? remaining : uint64_t(pos - start) / uint64_t(step) + 1;
                plain = frames < remaining ? static_cast<uint32_t>(frames) : remaining;
            }
            remaining -= plain;
            RunVector<O>(kernel, data, dest, pos, -step, plain, left, right);
            for (; plain != 0; --plain) {
                add(pos >> 16, (pos >> 16) + 1, pos);
                pos -= step;
            }
            while (remaining != 0 && pos < start && pos > start - kOne) {
                add(first, first, pos);
                pos -= step;
                --remaining;
            }
        }
    }
    // A position the last step took out of its range is reflected before it is kept, as the
    // silent shortcut reflects it, so that both leave the voice in the same place.
    if (!inRange()) {
        fold();
    }

    params.posInt = static_cast<uint32_t>(pos >> 16);
    params.posFrac = static_cast<uint32_t>(pos) & 0xFFFF;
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
