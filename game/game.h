// game.h -- the game that runs on the game thread, and what it is given to run with
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "engine/music/sfx_bank.h"
#include "engine/sound/sound_system.h"
#include "game/fighter.h"
#include "game/key_input.h"
#include "game/rounds.h"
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
    // Rounds, banners and who plays which fighter; by default the classic match.
    MatchRules rules {};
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
    // Frames played so far (for the headless tests).
    uint64_t framesPlayed = 0;
    // How the match loop ended, for the run's summary (with rounds: Escape, Stopped, or
    // MatchOver when attract mode's single match has ended).
    enum class MatchEnd { Playing, Escape, KnockOut, Stopped, MatchOver };
    MatchEnd matchEnd = MatchEnd::Playing;
    // The sprite each fighter drew last.
    int32_t lastSprites[2] = { 9, 9 };
    // With rounds: where the match stands, and the font of the banners and the timer.
    bool rounded = false; // the last Run played rounds
    MatchProgress progress;
    SpriteBank fontBank;

private:
    void StartUp(GameContext &context);
    void ReportStartUp(const GameContext &context) const;
    // One frame; false when the loop ends (Escape, or the end of a knock-out).
    bool PlayFrame(GameContext &context);
    void DrawHealthBars();
    void WaitForEscape(GameContext &context);
    // With rounds (round_play.cpp): the loop, one frame of each phase, the picture over the match.
    void PlayRounds(GameContext &context);
    bool PlayRoundFrame(GameContext &context);
    void StepWithoutKeys();
    bool StepFight(GameContext &context);
    void DrawHeldScene();
    void DrawRoundOverlay(const MatchRules &rules);
    void EndRound(const MatchRules &rules, int32_t winner, bool knockOut);
    void StartRound();
    void StartMatch();
    bool RematchAsked(const GameContext &context);
    bool rematchArmed = false;
    void ShutDown(GameContext &context);
};

} // namespace tarn
