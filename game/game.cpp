// game.cpp -- the game loop
#include "game/game.h"

#include <algorithm>
#include <cstddef>

namespace tarn {

namespace {
constexpr uint32_t kScreenWidth = 320;
constexpr uint32_t kScreenHeight = 200;
constexpr uint32_t kScreenBits = 16;
// One back buffer in system memory, wait for the vertical blank.
constexpr uint32_t kSurfaceFlags = DISPLAY_SYSTEM_MEMORY | DISPLAY_WAIT_VERTICAL_BLANK;
constexpr uint32_t kFramesPerSecond = 30;
constexpr int kBoxSize = 40;
constexpr int kBoxStep = 2; // pixels per frame

// Fills a rectangle of 16-bit pixels through the drawing lock, clipped to the screen. A
// stand-in until the render layer brings FillRect.
void FillBox(DisplayState &display, int x, int y, int width, int height, uint16_t colour)
{
    const int left = std::max(x, display.screenClip.left);
    const int top = std::max(y, display.screenClip.top);
    const int right = std::min(x + width, display.screenClip.right);
    const int bottom = std::min(y + height, display.screenClip.bottom);
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    if (display.bitsPerPixel != 16 || left >= right || top >= bottom || !GetDrawingMemory(display, memory, pitch))
        return;
    for (int row = top; row < bottom; ++row) {
        auto *pixels = reinterpret_cast<uint16_t *>(memory + static_cast<ptrdiff_t>(row) * pitch);
        std::fill(pixels + left, pixels + right, colour);
    }
}

// A position that runs from 0 to `span` and back, `kBoxStep` pixels per frame.
int Bounce(uint64_t frame, int span)
{
    if (span <= 0)
        return 0;
    const int travel = static_cast<int>((frame * kBoxStep) % static_cast<uint64_t>(2 * span));
    return travel <= span ? travel : 2 * span - travel;
}
} // namespace

// Until the match exists the loop clears the screen, outlines it and moves a box across it at 30
// frames per second, and ends on Escape.
void Game::Run(GameContext &context)
{
    context.keys.Open();
    Platform &platform = context.platform;
    InitDisplay(display, { platform.GetClock(), platform.GetPresenter() }, nullptr);
    SetExclusiveMode(display, &platform.GetWindow());
    SetVideoMode(display, kScreenWidth, kScreenHeight, kScreenBits);
    CreateDisplaySurfaces(display, kSurfaceFlags, nullptr, nullptr);
    SetFrameRate(display, kFramesPerSecond);
    ClearDrawingSurface(display);

    const auto outline = static_cast<uint16_t>(RgbToPixel(display, 96, 96, 96));
    const auto box = static_cast<uint16_t>(RgbToPixel(display, 255, 200, 0));
    const int w = static_cast<int>(kScreenWidth), h = static_cast<int>(kScreenHeight);
    for (uint64_t frame = 0; !context.stopRequested.load(); ++frame) {
        context.keys.Poll();
        if (context.keys.IsKeyDown(kDikEscape))
            break;
        ClearDrawingSurface(display);
        FillBox(display, 0, 0, w, 1, outline);
        FillBox(display, 0, h - 1, w, 1, outline);
        FillBox(display, 0, 0, 1, h, outline);
        FillBox(display, w - 1, 0, 1, h, outline);
        FillBox(display, Bounce(frame, w - kBoxSize), Bounce(frame / 2, h - kBoxSize), kBoxSize, kBoxSize, box);
        PresentFrame(display);
    }

    SetNormalMode(display, &platform.GetWindow());
    tarn::ShutdownDisplay(display);
}

void Game::ShutdownDisplay() { tarn::ShutdownDisplay(display); }

} // namespace tarn
