// game.h -- the game that runs on the game thread, and what it is given to run with
#pragma once

#include "engine/display/display.h"
#include "game/key_input.h"
#include "platform/platform.h"

#include <atomic>
#include <string>

namespace tarn {

struct GameContext {
    Platform &platform;
    KeyInput &keys;
    // Set by the shell when the window was closed from outside: the game leaves its loops.
    const std::atomic<bool> &stopRequested;
    // Folder the data files are read from.
    std::string dataDir;
};

class Game {
public:
    // Game thread: plays until Escape (or a stop request) and releases what it set up.
    void Run(GameContext &context);
    // Main thread at exit, after the game thread has ended: shuts the display down if the game
    // left anything of it; harmless when there is nothing.
    void ShutdownDisplay();

    // The display record; only the game thread uses it while Run runs.
    DisplayState display;
};

} // namespace tarn
