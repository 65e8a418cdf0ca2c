// game.cpp -- the game loop
#include "game/game.h"

#include <vector>

namespace tarn {

namespace {
constexpr int kScreenWidth = 320;
constexpr int kScreenHeight = 200;
constexpr uint32_t kFrameMs = 33;
} // namespace

// Until the match exists this loop shows a black screen and ends on Escape.
void Game::Run(GameContext &context)
{
    context.keys.Open();
    std::vector<uint16_t> frame(kScreenWidth * kScreenHeight, 0);
    FrameView view;
    view.pixels = reinterpret_cast<const uint8_t *>(frame.data());
    view.width = kScreenWidth;
    view.height = kScreenHeight;
    view.pitch = kScreenWidth * 2;
    while (!context.stopRequested.load()) {
        context.keys.Poll();
        if (context.keys.IsKeyDown(kDikEscape))
            break;
        context.platform.GetPresenter().Present(view);
        context.platform.GetClock().SleepMs(kFrameMs);
    }
}

void Game::ShutdownDisplay() { }

} // namespace tarn
