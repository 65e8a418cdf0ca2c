// shell.cpp -- the main thread's start-up order, message loop, window procedure and exit order
#include "app/shell.h"

#include "platform/screenshot.h"

#include <algorithm>
#include <cstdio>

namespace tarn {

uint8_t TranslateVirtualKey(uint32_t virtualKey)
{
    switch (virtualKey) {
    case kVkInsert:
        return 1;
    case kVkDelete:
        return 2;
    case kVkPrior:
        return 3;
    case kVkNext:
        return 4;
    case kVkHome:
        return 5;
    case kVkEnd:
        return 6;
    case kVkF12:
        return 25;
    case kVkF12 - 1:
        return 24; // F11; F10 has handling of its own
    case kVkUp:
        return 26;
    case kVkLeft:
        return 28;
    case kVkRight:
        return 29;
    case kVkDown:
        return 30;
    default:
        break;
    }
    if (virtualKey >= kVkF1 && virtualKey < kVkF10)
        return static_cast<uint8_t>(14 + (virtualKey - kVkF1));
    return 0;
}

Shell::Shell(Platform &platform, Game &game, std::string dataDir)
    : platform(platform)
    , game(game)
    , dataDir(std::move(dataDir))
{
}

Shell::~Shell() { StopGameThread(); }

int Shell::Run()
{
    if (!platform.CreateWindow(windowTitle, kWindowClass, windowError)) {
        std::fprintf(stderr, "tarnholme: %s\n", windowError.c_str());
        return 1;
    }
    if (!platform.GetSystem().CpuHasTimeStampCounter()) {
        platform.GetSystem().ShowError(kProcessorCaption, kProcessorMessage);
        return 0;
    }
    DisableScreenSaver();
    inputSystem = std::make_unique<InputSystem>(inputContext, &platform.GetWindow(), &platform.Keyboard());
    keyboard = std::make_unique<KeyboardDevice>(inputContext);
    {
        std::lock_guard lock(mouseLock);
        mouse = MouseState {};
        platform.GetWindow().CursorPosition(mouse.x, mouse.y);
    }
    StartGameThread();
    MessageLoop();
    Exit();
    // A display that refused was named at start-up; the run failed.
    return game.displayRefusal == DisplayError::None ? 0 : 1;
}

void Shell::MessageLoop()
{
    for (;;) {
        const WindowMessage message = platform.GetWindow().WaitMessage();
        if (message.message == Msg::Quit)
            return;
        // System keys are neither translated nor dispatched: Alt+F4 and the menu keys do nothing.
        if (message.message == Msg::SysKeyDown || message.message == Msg::SysKeyUp)
            continue;
        WindowProcedure(message);
    }
}

void Shell::WindowProcedure(const WindowMessage &message)
{
    switch (message.message) {
    case Msg::Destroy:
        platform.GetWindow().PostMessage({ Msg::Quit, 0, 0 });
        return;
    case Msg::Close:
        platform.GetWindow().PostMessage({ Msg::Destroy, 0, 0 });
        return;
    case Msg::KeyDown:
        // F12 also pushes its code (25) below, as the key table says; the screenshot is ours.
        if (message.wParam == kVkF12)
            TakeScreenshot();
        if (message.wParam == kVkF11)
            SwitchFullscreen();
        if (message.wParam == kVkAdd || message.wParam == kVkOemPlus)
            ChangeMusicVolume(kVolumeStep);
        if (message.wParam == kVkSubtract || message.wParam == kVkOemMinus)
            ChangeMusicVolume(-kVolumeStep);
        if (message.wParam == kVkF10) {
            if (message.lParam != 0)
                ShowMouseCursor();
            else
                HideMouseCursor();
        } else if (const uint8_t code = TranslateVirtualKey(message.wParam); code != 0 && keyboard) {
            keyboard->PushChar(code);
        }
        return;
    case Msg::Char:
        if (keyboard)
            keyboard->PushChar(static_cast<uint8_t>(message.wParam));
        return;
    case Msg::MouseMove: {
        std::lock_guard lock(mouseLock);
        HandleMouseMove(mouse, message);
        return;
    }
    default:
        if (IsMouseButtonMessage(message.message)) {
            std::lock_guard lock(mouseLock);
            HandleMouseButton(mouse, message);
        }
        return;
    }
}

// The frame on screen as tarnholme-NNNN.bmp, the first free number. A picture that could not be
// written is named with the reason; the game goes on.
void Shell::TakeScreenshot()
{
    std::string written, error;
    if (SaveScreenshot(platform.GetPresenter(), screenshotDir, written, error))
        std::printf("tarnholme: screenshot %s\n", written.c_str());
    else
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
}

// A screen that cannot switch keeps what it shows, and the setting stays as it was.
void Shell::SwitchFullscreen()
{
    if (platform.GetWindow().SetFullscreen(!fullscreen))
        fullscreen = !fullscreen;
}

// The game thread follows the new volume from its next frame; the screen shows it for a moment.
void Shell::ChangeMusicVolume(int32_t step)
{
    const int32_t volume = std::clamp(musicVolume.load() + step, 0, kMaxMusicVolume);
    musicVolume.store(volume);
    platform.GetPresenter().ShowLevel(volume, kMaxMusicVolume);
}

void Shell::DisableScreenSaver()
{
    System &system = platform.GetSystem();
    bool active = false;
    if (!system.GetScreenSaverActive(active)) {
        screenSaverWasActive = false;
        return;
    }
    screenSaverWasActive = active;
    if (active)
        system.SetScreenSaverActive(false);
}

void Shell::RestoreScreenSaver()
{
    if (screenSaverWasActive)
        platform.GetSystem().SetScreenSaverActive(true);
}

void Shell::ShowMouseCursor()
{
    while (platform.GetSystem().ShowCursor(true) < 0) { }
}

void Shell::HideMouseCursor()
{
    while (platform.GetSystem().ShowCursor(false) >= 0) { }
}

void Shell::StartGameThread()
{
    gameThread = std::thread([this] {
        if (gameThreadBody) {
            gameThreadBody(*keyboard);
            platform.GetWindow().PostMessage({ Msg::Destroy, 0, 0 });
            return;
        }
        GameContext context { platform, keyWrapper ? keyWrapper(*keyboard) : *keyboard, stopRequested, dataDir,
            fighterKeys, &musicVolume, effectsVolume, driver, rules };
        game.Run(context);
        platform.GetWindow().PostMessage({ Msg::Destroy, 0, 0 });
    });
}

// A close from outside can end the loop while the game still draws: the game is told to stop and
// waited for before anything it uses is torn down.
void Shell::StopGameThread()
{
    stopRequested.store(true);
    if (gameThread.joinable())
        gameThread.join();
}

void Shell::Exit()
{
    StopGameThread();
    game.ShutdownDisplay();
    RestoreScreenSaver();
    keyboard.reset();
    InputSystem::Release(inputContext);
    inputSystem.reset();
    ShowMouseCursor();
    std::lock_guard lock(mouseLock);
}

} // namespace tarn
