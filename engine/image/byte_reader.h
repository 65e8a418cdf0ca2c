// byte_reader.h -- the buffered byte reader that the GIF and PCX decoders share
#pragma once

#include "engine/io/byte_source.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

// Reads a source through a 1024-byte buffer. Past the end of the source every byte reads as 0, so
// a decoder on a short file sees zeros, never stale or foreign bytes.
class ByteReader {
public:
    static constexpr size_t kBufferSize = 1024;

    // Starts reading `source` at its position with an empty buffer.
    void Attach(ByteSource &source);

    // The next byte; 0 at the end of the source.
    uint8_t ReadByte()
    {
        if (next != end) [[likely]]
            return *next++;
        return ReadByteSlow();
    }
    // Steps over `count` bytes, refilling as needed; stops at the end of the source.
    void SkipBytes(size_t count);
    // Copies the next `count` bytes into `out`; those past the end of the source are 0.
    void ReadBytes(uint8_t *out, size_t count);
    uint16_t ReadU16Le()
    {
        const unsigned low = ReadByte();
        return static_cast<uint16_t>(low | ReadByte() << 8);
    }

    // For decoders' inner loops: the buffered bytes not read yet, and stepping over them.
    const uint8_t *Data() const { return next; }
    size_t Available() const { return static_cast<size_t>(end - next); }
    void Advance(size_t count) { next += count; }
    // Refills the buffer when it is empty; true while there are bytes to read, false once the
    // source is used up (every later read gives 0).
    bool Fill();

private:
    uint8_t ReadByteSlow();

    ByteSource *source = nullptr;
    const uint8_t *next = nullptr;
    const uint8_t *end = nullptr;
    bool exhausted = false; // the source gave nothing: it is not asked again until the next Attach
    uint8_t buffer[kBufferSize];
};

} // namespace tarn
