// game.h -- the game that runs on the game thread, and what it is given to run with
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "engine/music/sfx_bank.h"
#include "engine/music/sound_calls.h"
#include "engine/sound/sound_system.h"
#include "game/fighter.h"
#include "game/key_input.h"
#include "game/rounds.h"
#include "game/training_readout.h"
#include "game/training_rules.h"
#include "platform/platform.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>

namespace tarn {

class Game;
struct GameContext;

// What a match of the front end asks once a frame, after its keys were read: the pause. It may
// show frames of its own (the match stands still meanwhile) and says whether the player leaves.
class MatchPause {
public:
    virtual ~MatchPause() = default;
    // True when the match is to end here (the player left it or asked for it again).
    virtual bool LeaveMatch(Game &game, GameContext &context) = 0;
};

// What plays the frames of a match in place of the local loop: online play, where the frames'
// inputs come from two machines.
class MatchDriver {
public:
    virtual ~MatchDriver() = default;
    // One frame, drawn and presented (or held); false when the match ends, with game.matchEnd set.
    virtual bool PlayFrame(Game &game, GameContext &context) = 0;
    // False while what is shown rests on a guess that may still change (online play predicts the
    // other machine's keys): the end of a match counts only once it is settled.
    virtual bool Settled() const { return true; }
};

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
    // When set, it plays the match's frames in place of the local loop (online play).
    MatchDriver *driver = nullptr;
    // Rounds, banners and who plays which fighter; by default the classic match.
    MatchRules rules {};
    // A match started from the front end: its end goes back there at once (no wait for Escape, no
    // rematch in place) and the pause, when given, is asked once a frame.
    bool frontEnd = false;
    MatchPause *pause = nullptr;
    // The number the match starts with: a rematch chosen in the front end counts on, so that the
    // computer does not play the last match again move for move.
    int32_t matchNumber = 0;
};

class Game {
public:
    // Game thread: sets the engine up, plays the match until Escape (or a stop request), waits for
    // Escape after a knock-out and releases what it set up. When the display refuses, the refusal
    // is printed with the other start-up lines and nothing is played.
    void Run(GameContext &context);
    // The parts of Run, for a front end that shows screens of its own between matches. StartUp is
    // false when the display refuses (displayRefusal says why; ShutDown still releases the rest).
    bool StartUp(GameContext &context);
    void ReportStartUp(const GameContext &context) const;
    void PlayMatch(GameContext &context);
    void ShutDown(GameContext &context);
    // Everything a match changes back to how a fresh game starts it.
    void ResetMatch();
    // Sets the music to the volume the player last chose (the volume keys work on the main thread).
    void FollowMusicVolume(const GameContext &context);
    // Main thread at exit, after the game thread has ended: shuts the display down if the game
    // left anything of it; harmless when there is nothing.
    void ShutdownDisplay();

    // The records the game owns; only the game thread uses them while Run runs.
    DisplayState display;
    // Before `sound`: the music module outlives the streaming thread that mixes it.
    GameMusic music;
    SoundSystem sound;
    std::unique_ptr<SfxBank> sfxBank;
    SpriteBank banks[2];
    GameState state;
    int16_t effectsVolume = 64; // the volume effects play at
    // Frames played so far (for the headless tests).
    uint64_t framesPlayed = 0;
    // How the match loop ended, for the run's summary (with rounds: Escape, Stopped, or
    // MatchOver when attract mode's single match has ended).
    enum class MatchEnd { Playing, Escape, KnockOut, Stopped, MatchOver };
    MatchEnd matchEnd = MatchEnd::Playing;
    // Why the display refused at start-up (the match then never starts); None when it did not.
    DisplayError displayRefusal = DisplayError::None;
    // The sprite each fighter drew last.
    int32_t lastSprites[2] = { 9, 9 };
    // With rounds: where the match stands, and the font of the banners and the timer.
    bool rounded = false; // the last Run played rounds
    bool frontEndMatch = false; // ... started from the front end, which shows the way on itself
    MatchProgress progress;
    SpriteBank fontBank;
    // In training: the session's state and what it shows.
    TrainingState training;
    TrainingReadout readout;

    // Matches that reached their end in this run, for the summary (a rematch's result does not
    // hide the first match's): the first kMatchesKept, and how many there were.
    static constexpr int32_t kMatchesKept = 16;
    std::array<MatchProgress, kMatchesKept> finishedMatches {};
    int32_t matchesFinished = 0;

    // Draws both health bars over the frame being drawn, as the match's frames show them.
    void DrawHealthBars();
    // With rounds: the timer, the round marks and the banner of the phase, over the bars.
    void DrawRoundOverlay(const MatchRules &rules);
    // Loads the font of the banners and the timer (its refusal is printed).
    void LoadFont(const GameContext &context);
    // Keeps the match that has just reached its end for the summary (once per match).
    void NoteFinishedMatch();
    // True while the match is over and the game only waits, for Escape or a rematch.
    bool WaitingAfterMatch() const
    {
        if (matchEnd != MatchEnd::Playing)
            return true;
        return rounded && progress.phase == RoundPhase::MatchOver && (!driver || driver->Settled());
    }

private:
    bool RefuseDisplay();
    // One frame; false when the loop ends (Escape, or the end of a knock-out).
    bool PlayFrame(GameContext &context);
    // The music-gated key read that starts every frame; true when Escape ends the game.
    bool ReadKeysAfterTheIntro(GameContext &context);
    void WaitForEscape(GameContext &context);
    // With rounds (round_play.cpp): the loop and one frame of it.
    void PlayRounds(GameContext &context);
    bool PlayRoundFrame(GameContext &context);
    // In training (training_play.cpp): the loop and one frame of it.
    void PlayTraining(GameContext &context);
    bool PlayTrainingFrame(GameContext &context, KeyInput &computer);

    int32_t musicVolume = 0; // as last set
    const MatchDriver *driver = nullptr; // the driver of the match being played, if any
};

} // namespace tarn
