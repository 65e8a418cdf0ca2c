// online_match.cpp -- online frames on screen: played, held, replayed unseen; and recorded
// matches played again
#include "net/online_match.h"

#include "engine/display/frame_pacing.h"
#include "game/banner_text.h"
#include "game/engine_actions.h"
#include "game/match_frame.h"
#include "platform/keyboard.h"

#include <cinttypes>
#include <cstdio>

namespace tarn {

namespace {
// The path's line stands on the floor, clear of the bars and the round's banners.
constexpr int32_t kPathNoteY = 186;
// After the end, the other side may still need this side's last inputs: they are repeated for at
// most this long (in waits of 10 ms) until it has them.
constexpr int kLingerWaits = 150;
} // namespace

OnlineMatch::OnlineMatch(Transport &transport, const SessionConfig &config, const MatchRules &rules, bool realTime)
    : transport(transport)
    , session(config, transport, *this)
    , rules(rules)
    , realTime(realTime)
    , startFrame(config.startFrame)
    , started(std::chrono::steady_clock::now())
{
    session.onConfirmed = [this](uint32_t frame, const uint8_t buttons[2]) {
        if (record.IsOpen())
            record.Frame(frame, buttons);
        if (confirmedListener)
            confirmedListener(frame, buttons);
    };
}

bool OnlineMatch::Record(const std::string &path, const std::string &version, uint64_t dataChecksum, std::string &error)
{
    if (!record.Create(path, version, dataChecksum, startFrame, rules.rounded ? rules.rounds : 0)) {
        error = record.Error();
        return false;
    }
    return true;
}

bool OnlineMatch::Step(MatchState &match, const uint8_t buttons[2], bool shown)
{
    keys.buttons[0] = buttons[0];
    keys.buttons[1] = buttons[1];
    if (shown) {
        EngineActions actions(
            game->display, game->banks, game->sound, game->sfxBank.get(), game->effectsVolume, game->lastSprites);
        return StepRules(match, actions);
    }
    CollisionActions actions(game->display, game->banks);
    return StepRules(match, actions);
}

// The classic match ends with its knock-out; a match with rounds ends only when a player leaves.
bool OnlineMatch::StepRules(MatchState &match, MatchActions &actions)
{
    if (!rules.rounded)
        return StepMatch(match.fight, keys, actions);
    shownFrame = StepRounds(match, keys, actions, rules);
    return false;
}

// A frame played for the first time: the bars (and with rounds the clock, marks and banners) go
// over what the rules drew.
void OnlineMatch::ShowFrame(Game &g)
{
    if (rules.rounded) {
        g.progress = session.Match().progress;
        g.NoteFinishedMatch();
        // The picture of a match that is over stays until it is settled; until then it is drawn
        // again, so that the wait after the match counts only once nothing in it is a guess.
        if (shownFrame == RoundFrame::Held && session.Settled()) {
            HoldFrame(g.display);
            return;
        }
        if (shownFrame == RoundFrame::Held) {
            EngineActions actions(g.display, g.banks, g.sound, g.sfxBank.get(), g.effectsVolume, g.lastSprites);
            actions.DrawHeldScene(g.state);
        }
        g.DrawHealthBars();
        g.DrawRoundOverlay(rules);
        DrawPathNote(g);
        PresentFrame(g.display);
        return;
    }
    g.DrawHealthBars();
    DrawPathNote(g);
    PresentFrame(g.display);
}

void OnlineMatch::DrawPathNote(Game &g)
{
    if (!pathNote.empty() && session.NextFrame() <= startFrame)
        DrawCentredText(g.display, g.fontBank, pathNote, kScreenCentre, kPathNoteY, TextSize::Small);
}

// The classic match's knock-out, shown on both machines alike: the scene as it last stood, the
// winner, and how to leave.
void OnlineMatch::ShowWinner(Game &g)
{
    EngineActions actions(g.display, g.banks, g.sound, g.sfxBank.get(), g.effectsVolume, g.lastSprites);
    actions.DrawHeldScene(g.state);
    g.DrawHealthBars();
    DrawCentredText(
        g.display, g.fontBank, WinnerBanner(rules, KnockOutWinner(g.state)), kScreenCentre, kBannerY, TextSize::Large);
    DrawCentredText(g.display, g.fontBank, "ESCAPE: LEAVE", kScreenCentre, kHintY, TextSize::Small);
    PresentFrame(g.display);
}

bool OnlineMatch::PlayFrame(Game &g, GameContext &context)
{
    game = &g;
    if (realTime)
        pacer.Pace();
    context.keys.Poll();
    if (context.keys.IsKeyDown(kDikEscape)) {
        session.SendQuit();
        return End(g, OnlineEnd::LeftHere, "you left the match");
    }
    const auto elapsed = std::chrono::steady_clock::now() - started;
    const uint64_t nowMs
        = static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    const SessionEvent event = session.Frame(ReadButtons(context.keys), nowMs);
    g.state = session.State();
    switch (event) {
    case SessionEvent::Advanced:
        // The frame that ends a knock-out is not shown, as in the local match; the end is only
        // certain once the other side's input of that frame is in.
        if (session.EndFrame() + 1 == session.NextFrame()) {
            HoldFrame(g.display);
            return true;
        }
        ShowFrame(g);
        return true;
    case SessionEvent::Waited:
        HoldFrame(g.display);
        // Virtual time runs as fast as the machine can: a short wait on the network keeps a
        // headless side from holding thousands of frames while a packet is on its way.
        if (!realTime)
            transport.Wait(1);
        return true;
    case SessionEvent::Ended:
        for (int i = 0; i < kLingerWaits && !session.Linger(); ++i)
            transport.Wait(10);
        ShowWinner(g);
        return End(g, OnlineEnd::KnockOut, "");
    case SessionEvent::PeerLeft:
        if (rules.rounded && g.progress.phase == RoundPhase::MatchOver)
            return End(g, OnlineEnd::OtherLeftAfterTheMatch, "the other player left after the match");
        return End(g, OnlineEnd::OtherLeft, "the other player left");
    case SessionEvent::TimedOut:
        return End(g, OnlineEnd::Silent, "no packet from the other machine for 5 s: the match ends");
    case SessionEvent::Desync: {
        // The other side learns of it from this side's checksums, which go with every packet.
        for (int i = 0; i < 20; ++i) {
            session.Linger();
            transport.Wait(10);
        }
        session.SendQuit();
        char text[200];
        std::snprintf(text, sizeof text,
            "the two machines no longer agree on the match (frame %u: state %016" PRIx64 " here, %016" PRIx64
            " there); it stops here",
            session.desyncFrame, session.localChecksum, session.remoteChecksum);
        return End(g, OnlineEnd::Disagreed, text);
    }
    }
    return false;
}

bool OnlineMatch::End(Game &g, OnlineEnd why, std::string text)
{
    ended = why;
    g.matchEnd = why == OnlineEnd::KnockOut        ? Game::MatchEnd::KnockOut
        : why == OnlineEnd::LeftHere               ? Game::MatchEnd::Escape
        : why == OnlineEnd::OtherLeftAfterTheMatch ? Game::MatchEnd::MatchOver
                                                   : Game::MatchEnd::Stopped;
    message = std::move(text);
    if (!message.empty())
        std::fprintf(stderr, "tarnholme: %s\n", message.c_str());
    endLine = message.empty() ? "knock-out at frame " + std::to_string(session.EndFrame()) : message;
    if (rules.rounded)
        endLine = DescribeMatch(g.progress) + "; " + (message.empty() ? "left" : message);
    return false;
}

bool OnlineMatch::Finish(std::string &error)
{
    if (!record.IsOpen())
        return true;
    return record.Finish(endLine.empty() ? "stopped" : endLine, error);
}

std::string OnlineMatch::Figures() const
{
    const SessionStats &s = session.Stats();
    const double share
        = s.framesAdvanced ? 100.0 * static_cast<double>(s.rollbacks) / static_cast<double>(s.framesAdvanced) : 0;
    const double mean = s.rollbacks ? static_cast<double>(s.framesReplayed) / static_cast<double>(s.rollbacks) : 0;
    char line[320];
    std::snprintf(line, sizeof line,
        "online: %" PRIu64 " frames played, %" PRIu64 " held (%" PRIu64 " to keep in step); %" PRIu64
        " rollbacks (%.1f %% of frames), mean %.2f frames, longest %u; %" PRIu64 " packets in, dropped %" PRIu64
        " malformed, %" PRIu64 " oversized, %" PRIu64 " out of window",
        s.framesAdvanced, s.framesWaited, s.syncWaits, s.rollbacks, share, mean, s.longestRollback, s.packetsReceived,
        s.malformed, s.oversized, s.outOfWindow);
    return line;
}

MatchRules RulesOf(const MatchRecord &record)
{
    MatchRules rules;
    rules.rounded = record.rounds != 0;
    rules.rounds = rules.rounded ? record.rounds : 1;
    return rules;
}

bool PlayRecordedFrame(
    Game &g, const MatchRules &rules, const MatchRecord &record, uint32_t frame, ButtonsKeyInput &keys, bool shown)
{
    // The same gate as online play: no keys before the agreed start frame.
    const bool enabled = frame >= record.startFrame;
    g.state.inputEnabled = enabled ? 1 : 0;
    keys.buttons[0] = enabled ? record.frames[frame][0] : 0;
    keys.buttons[1] = enabled ? record.frames[frame][1] : 0;
    if (!shown) {
        CollisionActions actions(g.display, g.banks);
        if (rules.rounded) {
            StepRounds(g.state, g.progress, keys, actions, rules);
            return true;
        }
        if (StepMatch(g.state, keys, actions)) {
            g.matchEnd = Game::MatchEnd::KnockOut;
            return false;
        }
        return true;
    }
    EngineActions actions(g.display, g.banks, g.sound, g.sfxBank.get(), g.effectsVolume, g.lastSprites);
    if (rules.rounded) {
        if (StepRounds(g.state, g.progress, keys, actions, rules) == RoundFrame::Held) {
            HoldFrame(g.display);
            return true;
        }
        g.NoteFinishedMatch();
        g.DrawHealthBars();
        g.DrawRoundOverlay(rules);
        PresentFrame(g.display);
        return true;
    }
    if (StepMatch(g.state, keys, actions)) {
        g.matchEnd = Game::MatchEnd::KnockOut;
        return false;
    }
    g.DrawHealthBars();
    PresentFrame(g.display);
    return true;
}

bool OnlineReplay::PlayFrame(Game &g, GameContext &context)
{
    context.keys.Poll();
    if (context.keys.IsKeyDown(kDikEscape)) {
        g.matchEnd = Game::MatchEnd::Escape;
        return false;
    }
    if (frame >= record.frames.size()) {
        g.matchEnd = Game::MatchEnd::Stopped;
        return false;
    }
    return PlayRecordedFrame(g, context.rules, record, frame++, keys, true);
}

} // namespace tarn
