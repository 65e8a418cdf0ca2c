// presenter.h -- shows finished frames on the screen
#pragma once

#include <cstdint>

namespace tarn {

// A read-only view of a finished frame of 16-bit pixels.
struct FrameView {
    const uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0; // bytes from one row to the next
    // Channel masks of the pixels, so a presenter can show 5-6-5 and 5-5-5 alike.
    uint32_t redMask = 0xF800;
    uint32_t greenMask = 0x07E0;
    uint32_t blueMask = 0x001F;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    // Game thread: hands a finished frame over for display and returns without waiting for the
    // screen; the frame's memory may be reused as soon as this returns.
    virtual void Present(const FrameView &frame) = 0;
};

} // namespace tarn
