// surface.cpp -- plain system-memory surfaces, their blits and flips
#include "engine/display/surface.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

namespace tarn {

namespace {

// The rectangle, or the whole surface for null, when it lies inside the surface and is not
// empty.
bool ResolveRect(const Surface &surface, const SurfaceRect *rect, SurfaceRect &out)
{
    // A null rectangle stands for the whole surface, with right and bottom exclusive: a 640 by 480
    // surface gives {0, 0, 640, 480}.
    out = rect ? *rect
               : SurfaceRect { 0, 0, static_cast<int32_t>(surface.width), static_cast<int32_t>(surface.height) };
    // Nothing is clipped. A rectangle with a negative edge, no area, or an edge past the surface
    // fails the whole call. The unsigned casts are sound because right and bottom already exceed
    // non-negative left and top.
    return out.left >= 0 && out.top >= 0 && out.left < out.right && out.top < out.bottom
        && static_cast<uint32_t>(out.right) <= surface.width && static_cast<uint32_t>(out.bottom) <= surface.height;
}

// The 2- and 4-byte cases go through memcpy, which reads in the machine's byte order at any
// alignment. The 3-byte case puts the first byte lowest.
uint32_t ReadPixel(const uint8_t *p, uint32_t bytes)
{
    switch (bytes) {
    case 1:
        return p[0];
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return p[0] | (uint32_t { p[1] } << 8) | (uint32_t { p[2] } << 16);
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// Stores the low `bytes` bytes of value, lowest first, and drops the rest. For example, 0x12345
// written at 2 bytes stores 0x45 and then 0x23.
void WritePixel(uint8_t *p, uint32_t bytes, uint32_t value)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

// A second Lock fails and leaves both outputs untouched. lockCount counts only successful locks.
bool Surface::Lock(int32_t &lockedPitch, uint8_t *&lockedPointer)
{
    if (locked)
        return false;
    locked = true;
    ++lockCount;
    lockedPitch = pitch;
    lockedPointer = memory.get();
    return true;
}

// Gives false when the surface was not locked. The memory and pitch are unaffected either way.
bool Surface::Unlock()
{
    if (!locked)
        return false;
    locked = false;
    return true;
}

// Gives null rather than throwing, both for a bad size or depth and when either allocation fails.
// The half-built surface is freed by its unique_ptr.
std::unique_ptr<Surface> CreateSurface(uint32_t width, uint32_t height, const PixelLayout &format)
{
    const uint32_t bits = format.bitsPerPixel;
    if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide
        || (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return nullptr;
    auto surface = std::unique_ptr<Surface>(new (std::nothrow) Surface);
    if (!surface)
        return nullptr;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->bytesPerPixel = bits / 8;
    // Rows start on 4-byte boundaries, as DirectDraw's did.
    surface->pitch = static_cast<int32_t>((width * surface->bytesPerPixel + 3) & ~3u);
    // For example, width 3 at 24 bits is 9 bytes, rounded up to a pitch of 12. The trailing ()
    // zero-fills the buffer, so a new surface starts black.
    const size_t bytes = static_cast<size_t>(surface->pitch) * height;
    surface->memory.reset(new (std::nothrow) uint8_t[bytes]());
    if (!surface->memory)
        return nullptr;
    return surface;
}

bool BlitSurface(Surface &dest, const SurfaceRect *destRect, const Surface &source, const SurfaceRect *sourceRect,
    const ColourKey *key)
{
    SurfaceRect d, s;
    // Both surfaces must have the same pixel size and rectangles of equal size, since there is no
    // stretching or conversion. Overlapping copies within one surface are refused outright.
    if (&dest == &source || dest.locked || source.locked || !ResolveRect(dest, destRect, d)
        || !ResolveRect(source, sourceRect, s) || dest.bytesPerPixel != source.bytesPerPixel
        || d.right - d.left != s.right - s.left || d.bottom - d.top != s.bottom - s.top)
        return false;
    const uint32_t bytes = dest.bytesPerPixel;
    const size_t columns = static_cast<size_t>(d.right - d.left);
    const uint8_t *from = source.memory.get() + static_cast<ptrdiff_t>(s.top) * source.pitch + s.left * bytes;
    uint8_t *to = dest.memory.get() + static_cast<ptrdiff_t>(d.top) * dest.pitch + d.left * bytes;
    // Whole rows of two surfaces with the same pitch are one block of memory.
    if (!key && dest.pitch == source.pitch && columns * bytes == static_cast<size_t>(dest.pitch)) {
        // One memcpy is enough here, because this branch is taken only when the rectangle spans
        // the full pitch: the rows have no padding and the rectangle covers the whole width.
        std::memcpy(to, from, static_cast<size_t>(dest.pitch) * static_cast<size_t>(d.bottom - d.top));
        return true;
    }
    for (int32_t row = d.top; row < d.bottom; ++row, from += source.pitch, to += dest.pitch) {
        if (!key) {
            std::memcpy(to, from, columns * bytes);
            continue;
        }
        for (size_t x = 0; x < columns; ++x) {
            const uint32_t pixel = ReadPixel(from + x * bytes, bytes);
            // The key range is inclusive. Pixels from low to high are skipped and leave the
            // destination pixel as it was; a key of 0..0 passes everything except value 0.
            if (pixel < key->low || pixel > key->high)
                WritePixel(to + x * bytes, bytes, pixel);
        }
    }
    return true;
}

bool FillSurface(Surface &dest, const SurfaceRect *rect, uint32_t colour)
{
    SurfaceRect r;
    if (dest.locked || !ResolveRect(dest, rect, r))
        return false;
    const uint32_t bytes = dest.bytesPerPixel;
    uint8_t *row = dest.memory.get() + static_cast<ptrdiff_t>(r.top) * dest.pitch + r.left * bytes;
    const size_t columns = static_cast<size_t>(r.right - r.left);
    for (int32_t y = r.top; y < r.bottom; ++y, row += dest.pitch) {
        if (bytes == 2) {
            // On 2-byte surfaces only the low 16 bits of colour are used. Other depths take the
            // low bytes through WritePixel.
            const uint16_t value = static_cast<uint16_t>(colour);
            for (size_t x = 0; x < columns; ++x)
                std::memcpy(row + 2 * x, &value, 2);
        } else {
            for (size_t x = 0; x < columns; ++x)
                WritePixel(row + x * bytes, bytes, colour);
        }
    }
    return true;
}

bool FlipChain(Surface &front)
{
    // A lone surface cannot flip. A lock anywhere in the chain refuses the flip, since the swap
    // would leave a held lock pointer inside another surface's buffer.
    if (!front.attached)
        return false;
    for (const Surface *s = &front; s; s = s->attached.get())
        if (s->locked)
            return false;
    // Swapping each neighbouring pair down the chain moves every block of memory one place up.
    for (Surface *s = &front; s->attached; s = s->attached.get())
        std::swap(s->memory, s->attached->memory);
    return true;
}

} // namespace tarn
