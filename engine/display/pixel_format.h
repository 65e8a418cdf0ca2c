// pixel_format.h -- the display's pixel layout, colour conversion and blend masks
#pragma once

#include <cstdint>

namespace tarn {

struct DisplayState;

// One channel of a 16-bit layout, as read from its mask.
struct ChannelFormat {
    uint32_t shift = 0; // zero bits below the lowest set bit
    uint32_t bits = 0; // length of the run of set bits that starts there
    uint32_t loss = 0; // 8 - bits: how far an 8-bit value is shifted right before it is placed
    uint32_t top = 0; // the channel's highest bit
};

// The channel of `mask`; false for a zero mask or a channel of more than 8 bits, which an 8-bit
// value cannot fill.
bool AnalyseChannelMask(uint32_t mask, ChannelFormat &channel);

// Reads the primary surface's layout into the record's pixel-format fields; pixelFormatValid is 1
// only for a 16-bit RGB layout with three usable channel masks. Called by CreateDisplaySurfaces.
void DetectPixelFormat(DisplayState &display);

// The pixel of 8-bit red, green and blue in the detected layout (low bits dropped); 0 while the
// format is not valid.
uint32_t RgbToPixel(const DisplayState &display, uint8_t red, uint8_t green, uint8_t blue);

} // namespace tarn
