// tool_display.cpp -- the headless display the tool draws into
#include "tools/sprtool/tool_display.h"

namespace tarn {

bool ToolDisplay::Open(uint32_t width, uint32_t height)
{
    if (!display.device && !InitDisplay(display, { platform.clock, platform.presenter }, nullptr))
        return false;
    // No flags: one primary surface and no back buffer, so nothing is ever flipped away.
    return SetVideoMode(display, width, height, 16) && CreateDisplaySurfaces(display, 0, nullptr, nullptr);
}

FrameView ToolDisplay::View()
{
    FrameView view;
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    if (!GetDrawingMemory(display, memory, pitch))
        return view;
    view.pixels = memory;
    view.width = static_cast<int>(display.width);
    view.height = static_cast<int>(display.height);
    view.pitch = pitch;
    view.redMask = display.redMask;
    view.greenMask = display.greenMask;
    view.blueMask = display.blueMask;
    view.bitsPerPixel = 16;
    return view;
}

} // namespace tarn
