// datagram_pipe.h -- a path to the other machine that carries single datagrams and promises
// nothing about them, for a transport that adds its own order, resending and authentication
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

class DatagramPipe {
public:
    virtual ~DatagramPipe() = default;
    // Sends one datagram; it may be lost, duplicated or overtaken by a later one.
    virtual void SendDatagram(const uint8_t *data, size_t size) = 0;
    // Takes the next datagram that arrived, if any: its first `capacity` bytes go to `buffer` and
    // `size` is its whole length.
    virtual bool ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size) = 0;
    // Blocks for up to `ms` milliseconds or until a datagram arrives.
    virtual void WaitDatagram(uint32_t ms) = 0;
};

} // namespace tarn
