// presenter.h -- shows finished frames on the screen and tells the pixel layout of its modes
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// How the pixels of a display mode are laid out, as a screen reports it (what DirectDraw's
// DDPIXELFORMAT held): bits per pixel, whether the pixels are RGB (else palette indices)
// and the channel masks of an RGB layout.
struct PixelLayout {
    uint32_t bitsPerPixel = 16;
    bool rgb = true;
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
};

constexpr PixelLayout kLayout565 { 16, true, 0xF800, 0x07E0, 0x001F };
constexpr PixelLayout kLayout555 { 16, true, 0x7C00, 0x03E0, 0x001F };
constexpr PixelLayout kLayoutIndexed8 { 8, false, 0, 0, 0 };
constexpr PixelLayout kLayout888 { 24, true, 0xFF0000, 0x00FF00, 0x0000FF };
constexpr PixelLayout kLayoutX888 { 32, true, 0xFF0000, 0x00FF00, 0x0000FF };

// A read-only view of a finished frame (16-bit pixels unless `bitsPerPixel` says otherwise).
struct FrameView {
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    // Channel masks of the pixels, so a presenter can show 5-6-5 and 5-5-5 alike; all three 0 for
    // palette indices.
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
    uint32_t bitsPerPixel = 16; // 8, 16, 24 or 32, little-endian pixels
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Game thread: hands a finished frame over for display and returns without waiting for the
    // screen; the frame's memory may be reused as soon as this returns.
    virtual void Present(const FrameView &frame) = 0;
    // Any thread: the layout a display mode of `bitsPerPixel` bits gets on this screen; false when
    // the screen cannot show that depth.
    virtual bool LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout) = 0;
    // Any thread: writes the newest frame handed over as a 24-bit BMP file at `path`; false with
    // `error` set when there is no frame yet or the file cannot be written.
    virtual bool WriteScreenshot(const std::string &path, std::string &error) = 0;
    // Game thread: the frame on screen stays there for one more frame period (the game has
    // nothing new to show). Screens need not do anything; the headless presenter counts it.
    virtual void Hold() { }
    // Main thread: shows `level` of `maximum` as a small bar over the picture for about a second
    // (the music volume after a volume key). Screens need not show it; the frames never hold it.
    virtual void ShowLevel(int /*level*/, int /*maximum*/) { }
};

} // namespace tarn
