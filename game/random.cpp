// random.cpp -- the SplitMix64 step and the ranges made from it
#include "game/random.h"

namespace tarn {

namespace {

uint64_t Mix(uint64_t z)
{
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

} // namespace

uint64_t Random::Next()
{
    state += 0x9E3779B97F4A7C15ull;
    return Mix(state);
}

int32_t Random::Between(int32_t low, int32_t high)
{
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(high) - low) + 1;
    return static_cast<int32_t>(low + static_cast<int64_t>(Next() % span));
}

uint64_t DeriveSeed(uint64_t seed, uint64_t stream) { return Mix(seed ^ Mix(stream + 0x632BE59BD9B4E019ull)); }

} // namespace tarn
