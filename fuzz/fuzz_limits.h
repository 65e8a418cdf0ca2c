// fuzz_limits.h -- what the fuzz targets share: the picture size they allow and a cheap check
// that a buffer is as large as its record claims
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/asan_interface.h>
#define TARN_FUZZ_HAS_ASAN 1
#endif
#endif

namespace tarn::fuzz {

// The largest picture a fuzz input may declare, in pixels (256 x 256). The program allows
// 16384 x 16384; at that size one input costs a quarter of a gigabyte, and even at a million
// pixels the fuzzer spent most of its time clearing fresh pages of large pictures (2,200 PCX
// inputs a second of CPU under ASan). 65,536 pixels still reach every path: rows wider than the
// byte reader's buffer, runs cut at a row's end, the LZW table filling up and freezing.
constexpr uint64_t kMaxPicturePixels = uint64_t { 256 } * 256;

// Aborts unless all of [data, data + size) lies inside one live allocation. Under AddressSanitizer
// the shadow memory answers for the whole range at once, where reading every byte would cost more
// than decoding it; without it the first and last bytes are read.
inline void RequireAddressable(const uint8_t *data, size_t size)
{
    if (size == 0)
        return;
    if (!data)
        std::abort();
#ifdef TARN_FUZZ_HAS_ASAN
    if (__asan_region_is_poisoned(const_cast<uint8_t *>(data), size))
        std::abort();
#else
    volatile uint8_t sink = data[0];
    sink = data[size - 1];
    (void)sink;
#endif
}

} // namespace tarn::fuzz
