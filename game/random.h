// random.h -- a small seeded generator: the same seed gives the same numbers on every machine
#pragma once

#include <cstdint>

namespace tarn {

// SplitMix64: one 64-bit state, each number a mix of the state after a fixed step. Chosen for
// being exactly reproducible from the seed alone, not for statistical strength.
class Random {
public:
    Random()
        : state(0)
    {
    }
    explicit Random(uint64_t seed)
        : state(seed)
    {
    }
    uint64_t Next();
    // A whole number in [low, high] (both included; high >= low).
    int32_t Between(int32_t low, int32_t high);
    // True with probability `percent` in 100.
    bool Chance(int32_t percent) { return Between(0, 99) < percent; }

private:
    uint64_t state;
};

// A seed for the `stream`th use of `seed` (a fighter, a match): different streams of one seed
// give unrelated numbers.
uint64_t DeriveSeed(uint64_t seed, uint64_t stream);

} // namespace tarn
