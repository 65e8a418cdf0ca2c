// match_viewing.h -- a lobby match watched: its frames played as they come from the lobby, caught
// up to a little behind the live moment and followed there, or a finished match played whole
#pragma once

#include "game/game.h"
#include "net/fighter_buttons.h"
#include "net/match_record.h"
#include "net/wall_clock_pacer.h"
#include "net/watch/watch_inbox.h"
#include "net/watch/watched_match.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <string>

namespace tarn {

// How far behind the newest frame a live match is shown (1.5 s), so that the batches' gaps and the
// network's hiccups do not stop the picture; and how much further behind it may fall before the
// viewer jumps back there by playing the frames between unseen rather than drifting further.
inline constexpr uint32_t kLiveLagFrames = 45;
inline constexpr uint32_t kFallBehindFrames = 90;
// Nothing from the lobby for this long ends watching: the match, or the lobby, is gone.
inline constexpr uint32_t kWatchSilenceMs = 30000;

class MatchViewing final : public MatchDriver {
public:
    // `match` holds the head already; the rest comes through `inbox`. On virtual time (a headless
    // run) every frame is played and shown as soon as it is known, so that the run is a function of
    // the match alone; in real time the viewer waits for everything the lobby held when watching
    // began, then plays a finished match whole at the normal speed, or catches up with a running
    // one unseen and follows it kLiveLagFrames behind.
    // `wallClock` paces a headless run in real time as a window paces itself.
    MatchViewing(WatchInbox &inbox, WatchedMatch &match, bool realTime, bool wallClock = false);

    // Writes the match as an online recording as its frames come; false with `error` when the file
    // cannot be made.
    bool Record(const std::string &path, std::string &error);
    bool PlayFrame(Game &game, GameContext &context) override;
    // After watching: closes the recording; false with `error` when it was not written whole.
    bool Finish(std::string &error);

    // Why watching ended before the match did ("" when it did not): the lobby went away, or what
    // came was not the players' match.
    const std::string &Message() const { return message; }
    // One line for after watching: frames shown and played unseen, and how often it caught up.
    std::string Figures() const;

private:
    // Takes what the inbox holds into the match; false once what came cannot be the match's.
    bool Drain();
    // Virtual time: blocks until the next frame is known; false when none will come.
    bool AwaitNextFrame();
    // Plays unseen up to `target`.
    bool CatchUp(Game &game, uint32_t target);
    bool PlayShown(Game &game);
    bool NoMoreFrames(Game &game);
    // True (with the message) when nothing has come for kWatchSilenceMs.
    bool Silent();
    bool Stop(Game &game, std::string why);
    void RecordKnownFrames();

    WatchInbox &inbox;
    WatchedMatch &match;
    bool realTime;
    bool wallClock;
    WallClockPacer pacer;
    uint32_t played = 0;
    bool started = false; // real time: the lobby's backlog is in and the way to play it chosen
    bool whole = false; // the match had ended when watching began: it is played from its start
    bool buffering = false; // real time: the picture waits until kLiveLagFrames are in hand
    std::chrono::steady_clock::time_point lastArrival;
    uint64_t framesUnseen = 0;
    uint32_t catchUps = 0;
    ButtonsKeyInput keys;
    MatchRecordWriter record;
    uint32_t recorded = 0;
    std::string message;
    std::array<uint8_t, kWatchMessageMax> incoming {};
};

} // namespace tarn
