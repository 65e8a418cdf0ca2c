// fill.cpp -- FillRect in four modes, two pixels per 32-bit access, and BlendColour
#include "engine/render/fill.h"

#include "engine/render/clip_rect.h"
#include "engine/render/pixel_blend.h"
#include "platform/attributes.h"

#include <cstring>

namespace tarn {

namespace {

// The new screen pixels for the source part `c` (held in both halves) over the screen pixels `d`.
template <BlitMode M> TARN_ALWAYS_INLINE uint32_t FillPixels(uint32_t c, uint32_t d, const BlendMasks &m)
{
    return Blend<M>(c, d, m);
}

// Data: `rows` rows of `width` 16-bit pixels from `dest`, rows `pitch` bytes apart.
// Invariants: each row takes a leading single pixel when `dest` is not 4-byte aligned, then pairs
// as one 32-bit read and write, then an odd last pixel alone; `source` holds the source part in
// both 16-bit halves, computed once per call.
template <BlitMode M>
void FillRows(uint8_t *dest, int32_t pitch, uint32_t width, uint32_t rows, uint32_t source, BlendMasks masks)
{
    for (; rows != 0; --rows, dest += pitch) {
        uint8_t *p = dest;
        uint32_t left = width;
        auto single = [&] {
            uint16_t d;
            std::memcpy(&d, p, 2);
            const uint16_t v = static_cast<uint16_t>(FillPixels<M>(source & 0xFFFF, d, masks));
            std::memcpy(p, &v, 2);
            p += 2;
            --left;
        };
        if ((reinterpret_cast<uintptr_t>(p) & 2) != 0)
            single();
        for (; left >= 2; left -= 2, p += 4) {
            uint32_t d = 0;
            if constexpr (M != BlitMode::Opaque)
                std::memcpy(&d, p, 4);
            const uint32_t v = FillPixels<M>(source, d, masks);
            std::memcpy(p, &v, 4);
        }
        if (left != 0)
            single();
    }
}

} // namespace

uint32_t BlendColour(const DisplayState &display, uint32_t a, uint32_t b, uint32_t t)
{
    uint32_t result = 0;
    for (const uint32_t mask : { display.redMask, display.greenMask, display.blueMask }) {
        // Unsigned arithmetic that wraps: a negative difference stays inside its own field once
        // masked, and the bits shifted below the field are dropped by the mask.
        const uint32_t part = ((((b & mask) - (a & mask)) * t) >> 8) + (a & mask);
        result += part & mask;
    }
    return result;
}

void FillRect(
    DisplayState &display, int32_t x, int32_t y, int32_t width, int32_t height, uint8_t effect, uint32_t colour)
{
    int32_t skipX = 0, skipY = 0;
    if (!ClipRect(x, y, width, height, skipX, skipY, DrawingClip(display)))
        return;
    if (display.bitsPerPixel != 16 || display.backBufferCount < 0)
        return;
    const uint32_t mode = effect >> 4;
    const uint32_t level = effect & 15;
    if (mode > 3 || level > 9)
        return;
    if (!display.locked && !BeginDrawing(display))
        return;
    uint8_t *dest = display.lockPointer + static_cast<ptrdiff_t>(display.lockPitch) * y + 2 * x;

    uint32_t c = colour & 0xFFFF;
    if (level != 0 && level != 9)
        c = BlendColour(display, c, 0, 288 - 32 * level);
    const BlendMasks masks = PairBlendMasks(display.blendMaskHalf, display.blendMaskQuarter);
    // The source part, once: three quarters, half or a quarter of the colour.
    switch (mode) {
    case 1:
        c = QuarterOf(c, masks) + HalfOf(c, masks);
        break;
    case 2:
        c = HalfOf(c, masks);
        break;
    case 3:
        c = QuarterOf(c, masks);
        break;
    default:
        break;
    }
    const uint32_t source = c | c << 16;
    const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
    switch (mode) {
    case 0:
        FillRows<BlitMode::Opaque>(dest, display.lockPitch, w, h, source, masks);
        break;
    case 1:
        FillRows<BlitMode::ThreeQuarter>(dest, display.lockPitch, w, h, source, masks);
        break;
    case 2:
        FillRows<BlitMode::Half>(dest, display.lockPitch, w, h, source, masks);
        break;
    default:
        FillRows<BlitMode::Quarter>(dest, display.lockPitch, w, h, source, masks);
        break;
    }
}

} // namespace tarn
