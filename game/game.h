// game.h -- the game that runs on the game thread, and what it is given to run with
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "engine/music/sfx_bank.h"
#include "engine/sound/sound_system.h"
#include "game/fighter.h"
#include "game/key_input.h"
#include "platform/platform.h"

#include <atomic>
#include <memory>
#include <string>

namespace tarn {

struct GameContext {
    Platform &platform;
    KeyInput &keys;
    // Set by the shell when the window was closed from outside: the game leaves its loops.
    const std::atomic<bool> &stopRequested;
    // Folder the data files are read from.
    std::string dataDir;
    // The player's settings: the keys of both fighters, and the volumes (0..64). The music volume
    // may change while the game runs (the volume keys); the game follows it from frame to frame.
    const FighterKeys *fighterKeys = kFighterKeys;
    const std::atomic<int32_t> *musicVolume = nullptr; // null: the game's own
    int32_t effectsVolume = 64;
};

class Game {
public:
    // Game thread: sets the engine up, plays the match until Escape (or a stop request), waits for
    // Escape after a knock-out and releases what it set up.
    void Run(GameContext &context);
    // Main thread at exit, after the game thread has ended: shuts the display down if the game
    // left anything of it; harmless when there is nothing.
    void ShutdownDisplay();

    // The records the game owns; only the game thread uses them while Run runs.
    DisplayState display;
    SoundSystem sound;
    std::unique_ptr<SfxBank> sfxBank;
    SpriteBank banks[2];
    GameState state;
    int16_t effectsVolume = 64; // the volume effects play at
    // Frames played so far (for the headless tests).
    uint64_t framesPlayed = 0;
    // How the match loop ended, for the run's summary.
    enum class MatchEnd { Playing, Escape, KnockOut, Stopped };
    MatchEnd matchEnd = MatchEnd::Playing;

private:
    void StartUp(GameContext &context);
    void ReportStartUp(const GameContext &context) const;
    // One frame; false when the loop ends (Escape, or the end of a knock-out).
    bool PlayFrame(GameContext &context);
    void DrawHealthBars();
    void WaitForEscape(GameContext &context);
    void ShutDown(GameContext &context);
    void FollowMusicVolume(const GameContext &context);

    int32_t musicVolume = 0; // as last set
};

} // namespace tarn
