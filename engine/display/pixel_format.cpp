// pixel_format.cpp -- the display's pixel layout, colour conversion and blend masks
#include "engine/display/pixel_format.h"

#include "engine/display/display.h"

#include <bit>

namespace tarn {

bool AnalyseChannelMask(uint32_t mask, ChannelFormat &channel)
{
    if (mask == 0)
        return false;
    channel.shift = static_cast<uint32_t>(std::countr_zero(mask));
    channel.bits = static_cast<uint32_t>(std::countr_one(mask >> channel.shift));
    // An 8-bit value cannot be widened to more than 8 bits by a right shift (the loss would go
    // negative), so such a layout is refused rather than shifted by a huge count.
    if (channel.bits > 8)
        return false;
    channel.loss = 8 - channel.bits;
    channel.top = 1u << (channel.shift + channel.bits - 1);
    return true;
}

void DetectPixelFormat(DisplayState &display)
{
    display.pixelFormatValid = 0;
    if (display.bitsPerPixel != 16 || !display.primary)
        return;
    const PixelLayout &layout = display.primary->format;
    if (!layout.rgb)
        return;
    display.redMask = layout.redMask;
    display.greenMask = layout.greenMask;
    display.blueMask = layout.blueMask;
    ChannelFormat red, green, blue;
    if (!AnalyseChannelMask(display.redMask, red) || !AnalyseChannelMask(display.greenMask, green)
        || !AnalyseChannelMask(display.blueMask, blue))
        return;
    display.redShift = red.shift;
    display.greenShift = green.shift;
    display.blueShift = blue.shift;
    display.redLoss = red.loss;
    display.greenLoss = green.loss;
    display.blueLoss = blue.loss;
    // Clearing each channel's top bit after a shift right by one keeps one channel's low bit from
    // spilling into the next channel's top; the same in both 16-bit halves covers two pixels.
    const uint32_t tops = red.top + green.top + blue.top;
    display.blendMaskHalf = ~(tops | (tops << 16));
    const uint32_t topTwo = tops | (tops >> 1);
    display.blendMaskQuarter = ~(topTwo | (topTwo << 16));
    display.pixelFormatValid = 1;
}

uint32_t RgbToPixel(const DisplayState &display, uint8_t red, uint8_t green, uint8_t blue)
{
    if (!display.pixelFormatValid)
        return 0;
    return (static_cast<uint32_t>(red >> display.redLoss) << display.redShift)
        | (static_cast<uint32_t>(green >> display.greenLoss) << display.greenShift)
        | (static_cast<uint32_t>(blue >> display.blueLoss) << display.blueShift);
}

} // namespace tarn
