// little_endian.h -- numbers inside blocks of file bytes already read, least significant byte first
#pragma once

#include <cstdint>

namespace tarn {

inline uint16_t LoadU16Le(const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadU32Le(const uint8_t *p) { return LoadU16Le(p) | static_cast<uint32_t>(LoadU16Le(p + 2)) << 16; }

} // namespace tarn
