// online_wait.h -- the screen shown while an online match is being connected (the castle, who is
// awaited and where, Escape to give up), and the game thread of an online match with a window
#pragma once

#include "app/match_assembly.h"
#include "app/match_setup.h"
#include "app/shell.h"

#include <string>

namespace tarn {

enum class OnlineWaitEnd { Connected, Failed, Cancelled };

// Frames of the wait until the other machine has greeted this one, the connection failed (`error`
// says why) or the player gave up (Escape, or the window closed). A headless run shows no frames
// of it: the wait runs to its end at once, so that the run's frames stay a function of its command
// line whatever the network took.
OnlineWaitEnd WaitForOpponent(
    Game &game, GameContext &context, MatchAssembly &match, const MatchSetup &setup, std::string &error);

// The game is started up: the wait is shown, then (Connected) the match is made and played in
// `context` until it ends. What the other ends say is in `error`.
OnlineWaitEnd WaitAndPlayOnline(
    Shell &shell, Game &game, GameContext &context, MatchAssembly &match, const MatchSetup &setup, std::string &error);

// How the game thread of an online match started from the command line ended before its match.
struct OnlineStart {
    OnlineWaitEnd end = OnlineWaitEnd::Connected;
    std::string error;
};

// The game thread of an online match with a window: the game is set up, the wait is shown, and
// once the other machine is there the match is played. `match` has been started (StartOnline).
void PlayOnlineOnScreen(Shell &shell, Game &game, Platform &platform, const std::string &dataDir, MatchAssembly &match,
    const MatchSetup &setup, KeyInput &keyboard, OnlineStart &start);

} // namespace tarn
