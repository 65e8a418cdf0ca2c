// fnv_hash.h -- the 64-bit FNV-1a hash: frame and state checksums that runs can be compared by
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

constexpr uint64_t kFnvOffset = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

// Folds `bytes` into `hash` (start from kFnvOffset).
constexpr uint64_t Fnv1a(const uint8_t *bytes, size_t count, uint64_t hash = kFnvOffset)
{
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

// Folds a 32-bit value in as its four little-endian bytes, so the hash is the same on every
// machine.
constexpr uint64_t Fnv1aU32(uint32_t value, uint64_t hash)
{
    const uint8_t bytes[4] = { static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24) };
    return Fnv1a(bytes, 4, hash);
}

} // namespace tarn
