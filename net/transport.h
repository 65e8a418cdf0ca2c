// transport.h -- what the rollback session needs of a connection to the other machine
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// One connection to one peer. Packets from anyone else never come out of Receive.
class Transport {
public:
    virtual ~Transport() = default;
    // Sends one packet. A reliable one arrives once and in order; an unreliable one may be lost,
    // and one that arrives after a later one is dropped (sequenced).
    virtual void Send(const uint8_t *data, size_t size, bool reliable) = 0;
    // Takes the next packet that arrived, if any: its first `capacity` bytes go to `buffer` and
    // `size` is its whole length (larger than `capacity` for an oversized packet).
    virtual bool Receive(uint8_t *buffer, size_t capacity, size_t &size) = 0;
    // Blocks for up to `ms` milliseconds or until a packet arrives; moves queued packets along.
    virtual void Wait(uint32_t ms) = 0;
    // True once the connection has closed (the peer disconnected or was lost).
    virtual bool Closed() const = 0;
};

} // namespace tarn
