// clock.h -- the millisecond clock and the cycle counter
#pragma once

#include <cstdint>

namespace tarn {

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since some start; wraps at 2^32.
    virtual uint32_t NowMs() = 0;
    // A fast-running counter for relative measurements (processor cycles where available).
    virtual uint64_t CycleCounter() = 0;
    // Gives up the processor for about `ms` milliseconds.
    virtual void SleepMs(uint32_t ms) = 0;
};

} // namespace tarn
