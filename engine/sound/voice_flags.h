// voice_flags.h -- flag bits of a playing voice and format bits of a sample, shared by the
// effect voices and the music channels
#pragma once

#include <cstdint>

namespace tarn {

// Bits of a voice's (or a music channel's) `flags`; the mixing routines keep bits 0 and 2 and
// carry the rest of the low byte through unchanged.
constexpr uint32_t VOICE_ACTIVE = 0x01; // playing; cleared when an unlooped sample ends
constexpr uint32_t VOICE_BACKWARD = 0x04; // a ping-pong loop is running backwards
constexpr uint32_t VOICE_HELD = 0x08; // neither mixed nor advanced
constexpr uint32_t VOICE_SURROUND = 0x10; // centre, right side phase-inverted

// Bits of a sample's format (`Voice::format`, `XmSample::type`). Bits 0-1 clear: no loop; both
// set: the loop is forward.
constexpr uint32_t LOOP_FORWARD = 0x01;
constexpr uint32_t LOOP_PINGPONG = 0x02;
constexpr uint32_t SAMPLE_16BIT = 0x10; // 16-bit signed samples, else 8-bit signed

} // namespace tarn
