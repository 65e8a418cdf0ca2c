// mix_routines.h -- the mixing routines: resample one voice with linear interpolation, scale it by
// a left and a right volume factor and add it into the 32-bit accumulation buffer
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarn {

enum class LoopKind : uint8_t { None, Forward, PingPong };
enum class OutputMode : uint8_t { Stereo, Mono, Surround };

// The one parameter block between the mixer and its routines. The mixer fills it before a call
// and reads `posInt`, `posFrac` and `flags` back afterwards. Positions and steps are a 32-bit
// integer plus a separate 16-bit fraction in 1/65536 sample.
struct MixParams {
    uint32_t length = 0; // end of an unlooped sample, in samples
    uint32_t posInt = 0; // in and out; a backward ping-pong position may be −1 (read as signed)
    uint32_t posFrac = 0; // in and out, 0..65535
    uint32_t stepInt = 0; // per output frame
    uint32_t stepFrac = 0; // only the low 16 bits take part
    uint32_t loopStart = 0; // first sample of a ping-pong loop
    uint32_t loopLength = 0; // subtracted from the position at a forward wrap
    uint32_t loopEnd = 0; // exclusive: a forward-running position at or beyond it wraps or turns
    uint32_t volLeft = 0; // 0..64; the only factor of the mono and surround forms
    uint32_t volRight = 0; // 0..64
    const void *data = nullptr; // sample 0; 16-bit samples need no alignment
    uint32_t frameCount = 0; // output frames to produce; 0 does nothing
    int32_t *dest = nullptr; // one entry per frame (mono) or two, left then right
    uint8_t flags = 0; // in and out: VOICE_ACTIVE, VOICE_BACKWARD; the rest pass
    uint32_t remaining = 0; // out: frames the call did not produce (the voice ended)
    // Out, stereo unlooped and forward forms: 1 when the call could reach the boundary.
    uint32_t willCross = 0;
};

// Every routine trusts its block to hold:
// - unlooped: samples 0..`length` readable at `data` (the last one only as the follower of the one
//   before);
// - looped: samples 0..`loopEnd` − 1 readable. Interpolation never reads at or beyond `loopEnd`:
//   the loop's last sample is followed by the sample playback continues with (the loop's first
//   for a forward loop, the last itself at a ping-pong turn);
// - forward loop: 1 <= `loopLength` <= `loopEnd`; it repeats every `loopLength` samples;
// - ping-pong loop: 0 <= `loopStart` < `loopEnd` <= 2^31 - 1; a loop of L samples plays forwards
//   and back, each end sample twice, and repeats every 2L samples;
// - `dest` with room for `frameCount` frames.
// Then no sample outside those is read whatever the position and step, and every call ends after
// at most `frameCount` frames. A looped voice's position is written back inside its loop (or
// before it), whether its frames were played or skipped for silence.
using MixRoutine = void (*)(MixParams &params);

// One voice's mixing, written once: `Sample` is int8_t or int16_t. Defined in mix_routines.cpp
// and instantiated there for the eighteen combinations below.
template <typename Sample, LoopKind L, OutputMode O> void MixSamples(MixParams &params);

// clang-format off
inline constexpr MixRoutine Mix8NoLoopStereo       = &MixSamples<int8_t,  LoopKind::None,     OutputMode::Stereo>;
inline constexpr MixRoutine Mix8ForwardStereo      = &MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Stereo>;
inline constexpr MixRoutine Mix8PingPongStereo     = &MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Stereo>;
inline constexpr MixRoutine Mix16NoLoopStereo      = &MixSamples<int16_t, LoopKind::None,     OutputMode::Stereo>;
inline constexpr MixRoutine Mix16ForwardStereo     = &MixSamples<int16_t, LoopKind::Forward,  OutputMode::Stereo>;
inline constexpr MixRoutine Mix16PingPongStereo    = &MixSamples<int16_t, LoopKind::PingPong, OutputMode::Stereo>;
inline constexpr MixRoutine Mix8NoLoopMono         = &MixSamples<int8_t,  LoopKind::None,     OutputMode::Mono>;
inline constexpr MixRoutine Mix8ForwardMono        = &MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Mono>;
inline constexpr MixRoutine Mix8PingPongMono       = &MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Mono>;
inline constexpr MixRoutine Mix16NoLoopMono        = &MixSamples<int16_t, LoopKind::None,     OutputMode::Mono>;
inline constexpr MixRoutine Mix16ForwardMono       = &MixSamples<int16_t, LoopKind::Forward,  OutputMode::Mono>;
inline constexpr MixRoutine Mix16PingPongMono      = &MixSamples<int16_t, LoopKind::PingPong, OutputMode::Mono>;
inline constexpr MixRoutine Mix8NoLoopSurround     = &MixSamples<int8_t,  LoopKind::None,     OutputMode::Surround>;
inline constexpr MixRoutine Mix8ForwardSurround    = &MixSamples<int8_t,  LoopKind::Forward,  OutputMode::Surround>;
inline constexpr MixRoutine Mix8PingPongSurround   = &MixSamples<int8_t,  LoopKind::PingPong, OutputMode::Surround>;
inline constexpr MixRoutine Mix16NoLoopSurround    = &MixSamples<int16_t, LoopKind::None,     OutputMode::Surround>;
inline constexpr MixRoutine Mix16ForwardSurround   = &MixSamples<int16_t, LoopKind::Forward,  OutputMode::Surround>;
inline constexpr MixRoutine Mix16PingPongSurround  = &MixSamples<int16_t, LoopKind::PingPong, OutputMode::Surround>;

// All eighteen, indexed by MixRoutineIndex: output mode × 6 + width × 3 + loop kind, with output
// 0 stereo, 1 mono, 2 surround; width 0 for 8-bit, 1 for 16-bit samples; loop 0 none,
// 1 forward, 2 ping-pong. That is the order of the names above.
inline constexpr std::array<MixRoutine, 18> kMixRoutines = {
    Mix8NoLoopStereo,   Mix8ForwardStereo,   Mix8PingPongStereo,
    Mix16NoLoopStereo,  Mix16ForwardStereo,  Mix16PingPongStereo,
    Mix8NoLoopMono,     Mix8ForwardMono,     Mix8PingPongMono,
    Mix16NoLoopMono,    Mix16ForwardMono,    Mix16PingPongMono,
    Mix8NoLoopSurround, Mix8ForwardSurround, Mix8PingPongSurround,
    Mix16NoLoopSurround, Mix16ForwardSurround, Mix16PingPongSurround,
};
// clang-format on

constexpr size_t MixRoutineIndex(bool sixteenBit, LoopKind loop, OutputMode output)
{
    return static_cast<size_t>(output) * 6 + (sixteenBit ? 3 : 0) + static_cast<size_t>(loop);
}

constexpr MixRoutine SelectMixRoutine(bool sixteenBit, LoopKind loop, OutputMode output)
{
    return kMixRoutines[MixRoutineIndex(sixteenBit, loop, output)];
}

} // namespace tarn
