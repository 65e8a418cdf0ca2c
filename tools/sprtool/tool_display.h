// tool_display.h -- an off-screen 16-bit display for the tool to load banks and draw frames into
#pragma once

#include "engine/display/display.h"
#include "platform/headless/headless_platform.h"

#include <cstdint>

namespace tarn {

// The headless backend's display at 16 bits (5-6-5), its primary surface drawn directly, so that
// banks load with the colour tables and picture surfaces the game would make and frames draw as
// the game draws them.
class ToolDisplay {
    HeadlessPlatform platform; // first: the display keeps pointers to its clock and presenter

public:
    ToolDisplay() = default;
    ~ToolDisplay() { ShutdownDisplay(display); }
    ToolDisplay(const ToolDisplay &) = delete;
    ToolDisplay &operator=(const ToolDisplay &) = delete;

    // Sets the mode to `width` x `height` (1..kMaxSurfaceSide each) with a fresh, black surface;
    // false when the display refuses.
    bool Open(uint32_t width, uint32_t height);

    // The drawing surface as a view for the BMP writer; the view holds no pixels when the surface
    // cannot be locked.
    FrameView View();

    DisplayState display;
};

} // namespace tarn
