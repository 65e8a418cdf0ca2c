// little_endian.h -- numbers inside blocks of bytes (files read, packets), least significant byte
// first
#pragma once

#include <cstdint>

namespace tarn {

// The first byte is the low one. For example, bytes 0x34 0x12 give 0x1234.
inline uint16_t LoadU16Le(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Wider loads join two half-width loads, taking the low half from the lower address.
inline uint32_t LoadU32Le(const uint8_t *p) { return LoadU16Le(p) | static_cast<uint32_t>(LoadU16Le(p + 2)) << 16; }
inline uint64_t LoadU64Le(const uint8_t *p) { return LoadU32Le(p) | static_cast<uint64_t>(LoadU32Le(p + 4)) << 32; }

inline void StoreU16Le(uint8_t *p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Byte i takes bits 8i to 8i+7, so 0x12345678 is stored as 78 56 34 12.
inline void StoreU32Le(uint8_t *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

inline void StoreU64Le(uint8_t *p, uint64_t v)
{
    StoreU32Le(p, static_cast<uint32_t>(v));
    StoreU32Le(p + 4, static_cast<uint32_t>(v >> 32));
}

} // namespace tarn
