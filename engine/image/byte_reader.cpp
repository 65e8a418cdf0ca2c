// byte_reader.cpp -- refilling and bulk reads of the shared byte reader
#include "engine/image/byte_reader.h"

#include <algorithm>
#include <cstring>

namespace tarn {

void ByteReader::Attach(ByteSource &from)
{
    source = &from;
    // Setting next and end equal empties the buffer, so the first read calls Fill on the new
    // source.
    next = end = buffer;
    exhausted = false;
}

bool ByteReader::Fill()
{
    if (next != end)
        return true;
    if (!source || exhausted)
        return false;
    const uint8_t *data = buffer;
    // The source may point `data` into its own memory instead of `buffer`, so next and end follow
    // `data`.
    const size_t count = source->Fill(data, buffer, kBufferSize);
    next = data;
    end = data + count;
    exhausted = count == 0;
    return !exhausted;
}

uint8_t ByteReader::ReadByteSlow() { return Fill() ? *next++ : 0; }

void ByteReader::SkipBytes(size_t count)
{
    while (count > 0 && Fill()) {
        const size_t n = std::min(count, Available());
        next += n;
        count -= n;
    }
}

void ByteReader::ReadBytes(uint8_t *out, size_t count)
{
    while (count > 0 && Fill()) {
        const size_t n = std::min(count, Available());
        std::memcpy(out, next, n);
        next += n;
        out += n;
        count -= n;
    }
    // Bytes past the end of the source come out as 0 rather than leaving `out` partly stale.
    if (count > 0)
        std::memset(out, 0, count);
}

} // namespace tarn
