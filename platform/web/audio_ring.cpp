// audio_ring.cpp -- the shared ring's size
#include "platform/web/audio_ring.h"

#include <bit>

namespace tarn {

AudioRing::AudioRing(uint32_t frames)
{
    counters.capacity = std::bit_ceil(frames < 128 ? 128u : frames);
    samples.assign(size_t { counters.capacity } * 2, 0.0f);
}

} // namespace tarn
