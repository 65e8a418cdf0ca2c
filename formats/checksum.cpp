// checksum.cpp -- zlib's sums behind the project's own names, so no other file includes zlib.h
#include "formats/checksum.h"

#include <zlib.h>

namespace tarn {

// The _z forms take a size_t count, so no block is cut at 4 GiB. Given a null pointer, zlib
// returns its start value instead of the running sum: an empty block (an empty vector's data()
// may be null) must leave the sum as it was, so it never reaches zlib.
uint32_t Crc32(const uint8_t *data, size_t size, uint32_t crc)
{
    if (size == 0)
        return crc;
    return static_cast<uint32_t>(crc32_z(crc, data, size));
}

uint32_t Adler32(const uint8_t *data, size_t size, uint32_t adler)
{
    if (size == 0)
        return adler;
    return static_cast<uint32_t>(adler32_z(adler, data, size));
}

} // namespace tarn
