// shell.h -- the main thread: start-up, the message loop, the window procedure and the exit
#pragma once

#include "app/input_system.h"
#include "app/mouse_state.h"
#include "game/game.h"
#include "platform/platform.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tarn {

constexpr const char *kWindowTitle = "COOL WINDOWS PROGRAM";
// The front end's window carries the game's name.
constexpr const char *kFrontEndWindowTitle = "Tarnholme";
constexpr const char *kWindowClass = "TARNHOLME GAME";
constexpr const char *kProcessorMessage = "This program requires a Pentium processor or higher";
constexpr const char *kProcessorCaption = "Error in processor type";

// How much one press of a volume key changes the music volume (of 64).
constexpr int32_t kVolumeStep = 4;
constexpr int32_t kMaxMusicVolume = 64;

// Code pushed into the character ring for a key-down message, or 0 for keys outside the table.
uint8_t TranslateVirtualKey(uint32_t virtualKey);

class Shell {
public:
    Shell(Platform &platform, Game &game, std::string dataDir);
    ~Shell();

    // Runs the program from start-up to exit and returns its exit code: 0 after a normal exit
    // (and after the processor check refused), 1 when no window could be opened or the display
    // refused.
    int Run();

    // Handles one message the way the window procedure does.
    void WindowProcedure(const WindowMessage &message);

    // What the shell owns, visible to tests.
    InputContext inputContext;
    std::unique_ptr<InputSystem> inputSystem;
    std::unique_ptr<KeyboardDevice> keyboard;
    bool screenSaverWasActive = false;
    std::mutex mouseLock;
    MouseState mouse;
    std::atomic<bool> stopRequested { false };
    std::string windowError;
    // When set, the game reads its keys through what this makes of the keyboard device (a
    // recorder or a replay, owned by the caller and outliving Run).
    std::function<KeyInput &(KeyInput &keyboard)> keyWrapper;
    // When set, plays the match's frames in place of the local loop (online play); outlives Run.
    MatchDriver *driver = nullptr;
    // When set, the game thread runs this with the keyboard device in place of the one match: the
    // front end, which sets the game up and plays its own matches; outlives Run.
    std::function<void(KeyInput &keyboard)> gameThreadBody;
    const char *windowTitle = kWindowTitle;
    // Rounds, banners and the computer's fighters for the game; by default the classic match.
    MatchRules rules;
    // Where F12 writes its screenshots: the working directory.
    std::string screenshotDir = ".";
    // The settings the game is given, and those the player changes while it runs: F11 switches
    // `fullscreen`, - and + change `musicVolume` (0..64).
    FighterKeys fighterKeys[2] = { kFighterKeys[0], kFighterKeys[1] };
    int32_t effectsVolume = 64;
    std::atomic<int32_t> musicVolume { 32 };
    bool fullscreen = true;

private:
    void DisableScreenSaver();
    void RestoreScreenSaver();
    void ShowMouseCursor();
    void HideMouseCursor();
    void TakeScreenshot();
    void SwitchFullscreen();
    void ChangeMusicVolume(int32_t step);
    void StartGameThread();
    void StopGameThread();
    void MessageLoop();
    void Exit();

    Platform &platform;
    Game &game;
    std::string dataDir;
    std::thread gameThread;
};

} // namespace tarn
