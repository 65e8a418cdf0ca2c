// mixer_client.h -- what the mixer asks of a client in one of its slots (a music player): ticks
// where they fall, and per segment a description of each channel to mix
#pragma once

#include <cstdint>

namespace tarn {

// One channel as the mixer mixes it for a segment: sample, position, rate, loudness and pan. The
// client fills it; the mixer writes back the position, the flags and the step it took from the
// rate.
struct ChannelMix {
    uint32_t flags = 0; // in and out: VOICE_* bits (the low byte passes through the routines)
    bool hasSample = false; // false: the channel is not mixed this segment
    const void *data = nullptr; // sample 0; one zero sample after the last is readable
    uint32_t format = 0; // LOOP_FORWARD, LOOP_PINGPONG, SAMPLE_16BIT
    uint32_t length = 0; // bytes of data
    uint32_t loopStart = 0; // bytes
    uint32_t loopEnd = 0; // bytes, exclusive
    uint32_t posInt = 0; // in and out, samples
    uint32_t posFrac = 0; // in and out, 1/65536 sample
    uint32_t rate = 0; // Hz
    uint32_t stepInt = 0; // out: per output frame, from `rate`
    uint32_t stepFrac = 0; // out: 12 significant bits of fraction, in 1/65536 sample
    uint32_t level = 0; // loudness, 65536 at full scale
    uint32_t pan = 128; // 0 left, 128 centre, 256 right
};

// A client of a mixer slot. The mixer mixes each client in segments that end exactly where its
// ticks fall. All calls come from the thread that mixes, with the sound mutex held.
class MixerClient {
public:
    virtual ~MixerClient() = default;

    // Runs the tick that is due; returns the output samples (both of a stereo frame) from it to
    // the next. 0 mixes the rest of every block untimed, one tick per block.
    virtual uint32_t Tick() = 0;
    // A segment begins: the number of channels to describe. `stereo` tells whether the output has
    // two sides; what holds over the whole segment (a global volume) is taken here.
    virtual uint32_t BeginSegment(bool stereo) = 0;
    // Describes channel `index` for the segment; false when it is not playing (nothing is mixed or
    // written back).
    virtual bool DescribeChannel(uint32_t index, ChannelMix &mix) = 0;
    // Takes back what the mixing left in `mix` (position, flags, step) after a true describe.
    virtual void ChannelMixed(uint32_t index, const ChannelMix &mix) = 0;
};

} // namespace tarn
