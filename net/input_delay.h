// input_delay.h -- the input delay chosen from a measured round trip
#pragma once

#include <algorithm>
#include <cstdint>

namespace tarn {

// The frames (of 1/30 s) that cover half the round trip, so that a key pressed here reaches the
// other machine about when both play its frame; at least 1, the delay of a match on one network,
// and at most 4, beyond which rollback hides the rest better than a sluggish fighter would.
constexpr uint32_t InputDelayForRoundTrip(uint32_t roundTripMs)
{
    return std::clamp<uint32_t>((roundTripMs * 30 + 1999) / 2000, 1, 4);
}

static_assert(InputDelayForRoundTrip(0) == 1 && InputDelayForRoundTrip(66) == 1 && InputDelayForRoundTrip(67) == 2
    && InputDelayForRoundTrip(134) == 3 && InputDelayForRoundTrip(1000) == 4);

} // namespace tarn
