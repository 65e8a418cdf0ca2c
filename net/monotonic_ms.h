// monotonic_ms.h -- the milliseconds that connection waits count in: a clock that only moves
// forward, whatever the wall clock does
#pragma once

#include <chrono>
#include <cstdint>

namespace tarn {

inline uint64_t MonotonicMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace tarn
