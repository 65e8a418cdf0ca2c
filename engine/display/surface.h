// surface.h -- plain system-memory surfaces (what DirectDraw surfaces were), their blits and flips
#pragma once

#include "platform/presenter.h"

#include <cstdint>
#include <memory>

namespace tarn {

// A rectangle with exclusive right and bottom edges.
struct SurfaceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A colour key: pixels from `low` to `high` (inclusive) are transparent.
struct ColourKey {
    uint32_t low = 0;
    uint32_t high = 0;
};

// The largest width or height a surface may have.
constexpr uint32_t kMaxSurfaceSide = 16384;

// A block of pixels in system memory. Rows are `pitch` bytes apart (a multiple of 4); the memory
// is reachable through Lock while the surface is locked, as with DirectDraw. A surface of a
// flipping chain owns the next back buffer of the chain in `attached`.
struct Surface {
    std::unique_ptr<uint8_t[]> memory;
    uint32_t width = 0;
    uint32_t height = 0;
    int32_t pitch = 0;
    PixelLayout format;
    uint32_t bytesPerPixel = 0;
    bool hasSourceColourKey = false;
    ColourKey sourceColourKey;
    bool locked = false;
    // How many times the surface was locked (the one-lock-per-frame rule is checked with it).
    uint32_t lockCount = 0;
    std::unique_ptr<Surface> attached;

    // Locks the whole surface and gives its pitch and memory; false (outputs untouched) when it
    // is locked already.
    bool Lock(int32_t &lockedPitch, uint8_t *&lockedPointer);
    // Unlocks; false when the surface was not locked (DirectDraw's DDERR_NOTLOCKED).
    bool Unlock();
};

// A new surface of `width` x `height` pixels in `format`, all bytes 0; null when a side is 0 or
// above kMaxSurfaceSide, the depth is not 8, 16, 24 or 32 bits, or memory runs out.
std::unique_ptr<Surface> CreateSurface(uint32_t width, uint32_t height, const PixelLayout &format);

// Copies `sourceRect` of `source` (the whole surface when null) to `destRect` of `dest` (likewise)
// without stretching; with a key, source pixels inside the key's range are left out. Refused
// (false, nothing copied) when the rectangles differ in size or leave their surfaces, the depths
// differ, either surface is locked, or both are the same surface.
bool BlitSurface(Surface &dest, const SurfaceRect *destRect, const Surface &source, const SurfaceRect *sourceRect,
    const ColourKey *key = nullptr);

// Fills `rect` of `dest` (the whole surface when null) with the low bits of `colour`; refused when
// the rectangle leaves the surface or the surface is locked.
bool FillSurface(Surface &dest, const SurfaceRect *rect, uint32_t colour);

// Page flip of the chain that starts at `front`: the front takes the memory of the first back
// buffer, each back buffer that of the next, the last that of the front. Refused without a back
// buffer or while any surface of the chain is locked.
bool FlipChain(Surface &front);

} // namespace tarn
