// run_length.h -- the run counts of sprite streams: one byte up to 127, else two, high byte first
#pragma once

#include "platform/attributes.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

// A stream is a sequence of steps: a skip count (transparent cells), a copy count, then that many
// cells. Runs continue across row ends, and the stream ends as soon as the counted cells reach
// width x height, after a skip or after a copy run.

// The count at `p`, moving past it: 0..127 in one byte; a first byte with bit 7 set starts a
// two-byte count ((first AND 0x7F) x 256 + second), so counts reach 32767.
TARN_ALWAYS_INLINE uint32_t ReadRunCount(const uint8_t *&p)
{
    const uint32_t first = *p++;
    if (first < 0x80) [[likely]]
        return first;
    return ((first & 0x7F) << 8) | *p++;
}

// The same, refusing (false) a count whose bytes do not all lie before `end`.
inline bool ReadRunCountChecked(const uint8_t *&p, const uint8_t *end, uint32_t &count)
{
    if (p >= end)
        return false;
    if (*p < 0x80) {
        count = *p++;
        return true;
    }
    if (end - p < 2)
        return false;
    count = (uint32_t { p[0] & 0x7Fu } << 8) | p[1];
    p += 2;
    return true;
}

// True when the stream at `data` covers exactly `cells` cells of `cellBytes` bytes each with
// every count and cell before `end`: what the blitters and the collision walk rely on, so that
// they read counts and cells without testing them. `streamEnd` gets the end of the stream.
inline bool VerifyRunLength(
    const uint8_t *data, const uint8_t *end, uint64_t cells, uint32_t cellBytes, const uint8_t **streamEnd = nullptr)
{
    const uint8_t *p = data;
    uint64_t remaining = cells;
    while (remaining > 0) {
        uint32_t skip = 0, copy = 0;
        if (!ReadRunCountChecked(p, end, skip) || skip > remaining)
            return false;
        remaining -= skip;
        if (remaining == 0)
            break;
        if (!ReadRunCountChecked(p, end, copy) || copy > remaining
            || static_cast<uint64_t>(end - p) < uint64_t { copy } * cellBytes)
            return false;
        p += size_t { copy } * cellBytes;
        remaining -= copy;
    }
    if (streamEnd)
        *streamEnd = p;
    return true;
}

} // namespace tarn
