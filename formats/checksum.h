// checksum.h -- the CRC-32 and Adler-32 that PNG, zlib streams and the picture figures use, from zlib
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// CRC-32 (reflected polynomial 0xEDB88320, as PNG chunks and `sprtool picture` give it) of
// `size` bytes, continuing from `crc`: Crc32(b, n, Crc32(a, m)) is the CRC of a then b. 0 for none.
uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc = 0);

// Adler-32 (the check at the end of a zlib stream) of `size` bytes, continuing from `adler` in the
// same way. 1 for none.
uint32_t Adler32(const uint8_t *data, size_t size, uint32_t adler = 1);

} // namespace tarn
