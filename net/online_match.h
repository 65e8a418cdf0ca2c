// online_match.h -- the match's frames when two machines play: the rollback session drawn on
// screen, and a recorded online match played again on one machine
#pragma once

#include "game/game.h"
#include "net/fighter_buttons.h"
#include "net/match_record.h"
#include "net/rollback_session.h"
#include "net/wall_clock_pacer.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace tarn {

// How an online match ended, for the program's exit status: by the game, by this player, or by the
// other machine or the network between them.
enum class OnlineEnd : uint8_t {
    Playing, // not ended yet
    KnockOut,
    LeftHere, // this player pressed Escape
    OtherLeft, // the other player left (or its program ended)
    OtherLeftAfterTheMatch, // with rounds: the match was over and the other player left
    Silent, // nothing came from the other machine for too long
    Disagreed, // the two machines' states drifted apart
};

// True for the ends that came from the other machine or the network, not from the match itself.
constexpr bool EndedByNetwork(OnlineEnd end)
{
    return end == OnlineEnd::OtherLeft || end == OnlineEnd::Silent || end == OnlineEnd::Disagreed;
}

// Plays the frames of an online match through a RollbackSession. Frames played for the first time
// are drawn and sounded; replayed frames go through CollisionActions and are neither. A sound
// effect plays when its frame is first played: a correction that removes it cannot take it back,
// and one that brings an effect into an already-shown frame does not play it late. With rounds the
// whole match (rounds, clock, the end and a rematch) is part of the state the session keeps; the
// match goes on until a player leaves.
class OnlineMatch final : public MatchDriver, private FrameRules {
public:
    OnlineMatch(Transport &transport, const SessionConfig &config, const MatchRules &rules, bool realTime);

    // Calls `listener` with every confirmed frame, in order from 0 (the match's viewers get them).
    void OnConfirmed(std::function<void(uint32_t frame, const uint8_t buttons[2])> listener)
    {
        confirmedListener = std::move(listener);
    }
    // Records the confirmed frames to `path`; false with `error` set when it cannot be made.
    bool Record(const std::string &path, const std::string &version, uint64_t dataChecksum, std::string &error);
    bool PlayFrame(Game &game, GameContext &context) override;
    bool Settled() const override { return session.Settled(); }
    // After the match: closes the recording; false with `error` when it was not written whole.
    bool Finish(std::string &error);

    // A line shown under the fighters until the fight begins: how the two machines are connected.
    void ShowPath(std::string text) { pathNote = std::move(text); }
    const MatchRules &Rules() const { return rules; }
    // How the match ended, in the words of its recording's end line ("" while it is played).
    const std::string &EndLine() const { return endLine; }
    // Why the match ended, as told to the player ("" for a knock-out).
    const std::string &Message() const { return message; }
    OnlineEnd Ended() const { return ended; }
    // The rollback figures, one line.
    std::string Figures() const;
    const RollbackSession &Session() const { return session; }

private:
    bool Step(MatchState &match, const uint8_t buttons[2], bool shown) override;
    bool StepRules(MatchState &match, MatchActions &actions);
    void ShowFrame(Game &game);
    void ShowWinner(Game &game);
    void DrawPathNote(Game &game);
    bool End(Game &game, OnlineEnd why, std::string text);

    Transport &transport;
    RollbackSession session;
    MatchRules rules;
    RoundFrame shownFrame = RoundFrame::Drawn; // what the last frame played for the first time left
    bool realTime;
    uint32_t startFrame;
    Game *game = nullptr;
    ButtonsKeyInput keys;
    MatchRecordWriter record;
    std::function<void(uint32_t frame, const uint8_t buttons[2])> confirmedListener;
    std::string message;
    std::string endLine;
    std::string pathNote;
    OnlineEnd ended = OnlineEnd::Playing;
    std::chrono::steady_clock::time_point started;
    WallClockPacer pacer;
};

// Plays a recorded online match again, frame by frame, drawn and sounded.
class OnlineReplay final : public MatchDriver {
public:
    // The match's rules (rounds or the classic match) come from the recording through the
    // context: whoever sets the match up gives `RulesOf(record)`.
    explicit OnlineReplay(MatchRecord record)
        : record(std::move(record))
    {
    }
    bool PlayFrame(Game &game, GameContext &context) override;

private:
    MatchRecord record;
    uint32_t frame = 0;
    ButtonsKeyInput keys;
};

// One frame of a recorded online match: drawn and sounded when `shown`, else played through its
// collisions only, as a replayed frame of online play is (the state comes out the same). False when
// the match ends there, with game.matchEnd set.
bool PlayRecordedFrame(
    Game &game, const MatchRules &rules, const MatchRecord &record, uint32_t frame, ButtonsKeyInput &keys, bool shown);

// The rules a recorded online match was played with.
MatchRules RulesOf(const MatchRecord &record);

} // namespace tarn
