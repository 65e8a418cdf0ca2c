// match_viewing.cpp -- playing a watched match as its frames arrive: unseen to catch up, shown to
// follow, held while the next frames are on their way
#include "net/match_viewing.h"

#include "engine/display/frame_pacing.h"
#include "net/online_match.h"
#include "platform/keyboard.h"

#include <cinttypes>
#include <cstdio>

namespace tarn {

namespace {
// How long one wait for the lobby lasts before the viewer looks at the keys and the clock again.
constexpr uint32_t kWaitStepMs = 20;
} // namespace

MatchViewing::MatchViewing(WatchInbox &inbox, WatchedMatch &match, bool realTime, bool wallClock)
    : inbox(inbox)
    , match(match)
    , realTime(realTime)
    , wallClock(wallClock)
    , lastArrival(std::chrono::steady_clock::now())
{
}

bool MatchViewing::Record(const std::string &path, std::string &error)
{
    const MatchRecord &known = match.Record();
    if (!record.Create(path, known.version, known.dataChecksum, known.startFrame, known.rounds)) {
        error = record.Error();
        return false;
    }
    RecordKnownFrames();
    return true;
}

void MatchViewing::RecordKnownFrames()
{
    if (!record.IsOpen())
        return;
    const auto &frames = match.Record().frames;
    for (; recorded < frames.size(); ++recorded)
        record.Frame(recorded, frames[recorded].data());
}

bool MatchViewing::Drain()
{
    size_t size = 0;
    bool any = false;
    while (inbox.Take(incoming.data(), size)) {
        any = true;
        if (!match.Take(incoming.data(), size, message))
            return false;
    }
    if (any)
        lastArrival = std::chrono::steady_clock::now();
    RecordKnownFrames();
    return true;
}

bool MatchViewing::AwaitNextFrame()
{
    while (played >= match.FramesKnown()) {
        std::string reason;
        if (match.Ended())
            return false;
        if (inbox.Ended(reason)) {
            message = reason.empty() ? "the lobby stopped sending the match before its end" : reason;
            return false;
        }
        if (Silent())
            return false;
        inbox.Wait(kWaitStepMs);
        if (!Drain())
            return false;
    }
    return true;
}

bool MatchViewing::PlayFrame(Game &g, GameContext &context)
{
    context.keys.Poll();
    if (context.keys.IsKeyDown(kDikEscape)) {
        g.matchEnd = Game::MatchEnd::Escape;
        return false;
    }
    if (!Drain())
        return Stop(g, message);
    if (wallClock)
        pacer.Pace();
    if (!realTime) {
        if (!AwaitNextFrame())
            return message.empty() ? NoMoreFrames(g) : Stop(g, message);
        return PlayShown(g);
    }
    if (!started) {
        // What the lobby held when watching began decides how it is played: a match that had
        // ended plays whole; a running one is caught up with.
        if (!inbox.CaughtUp()) {
            if (std::string reason; inbox.Ended(reason))
                return Stop(g, reason.empty() ? "the lobby stopped sending the match before its end" : reason);
            if (Silent())
                return Stop(g, message);
            inbox.Wait(kWaitStepMs);
            HoldFrame(g.display);
            return true;
        }
        started = true;
        whole = match.Ended();
    }
    const uint32_t known = match.FramesKnown();
    if (!whole && known > played + kLiveLagFrames + kFallBehindFrames) {
        ++catchUps;
        if (!CatchUp(g, known - kLiveLagFrames))
            return false;
    }
    if (played >= known) {
        std::string reason;
        if (match.Ended())
            return NoMoreFrames(g);
        if (inbox.Ended(reason))
            return Stop(g, reason.empty() ? "the lobby stopped sending the match before its end" : reason);
        buffering = true;
    }
    if (buffering && !match.Ended() && known < played + kLiveLagFrames) {
        if (Silent())
            return Stop(g, message);
        inbox.Wait(kWaitStepMs);
        HoldFrame(g.display);
        return true;
    }
    buffering = false;
    return PlayShown(g);
}

// Only a failure reads the clock: a lobby that keeps the connection but sends nothing more.
bool MatchViewing::Silent()
{
    if (std::chrono::steady_clock::now() - lastArrival < std::chrono::milliseconds(kWatchSilenceMs))
        return false;
    message = "nothing came from the match for " + std::to_string(kWatchSilenceMs / 1000) + " s";
    return true;
}

bool MatchViewing::CatchUp(Game &g, uint32_t target)
{
    for (; played < target; ++played, ++framesUnseen)
        if (!PlayRecordedFrame(g, match.Rules(), match.Record(), played, keys, false))
            return false;
    return true;
}

bool MatchViewing::PlayShown(Game &g)
{
    return PlayRecordedFrame(g, match.Rules(), match.Record(), played++, keys, true);
}

// Every frame of the match is played: it ended as its players saw it end.
bool MatchViewing::NoMoreFrames(Game &g)
{
    if (!match.EndText().empty())
        std::fprintf(stderr, "tarnholme: the match ended: %s\n", match.EndText().c_str());
    g.matchEnd = Game::MatchEnd::Stopped;
    return false;
}

bool MatchViewing::Stop(Game &g, std::string why)
{
    message = std::move(why);
    std::fprintf(stderr, "tarnholme: watching ends: %s\n", message.c_str());
    g.matchEnd = Game::MatchEnd::Stopped;
    return false;
}

bool MatchViewing::Finish(std::string &error)
{
    if (!record.IsOpen())
        return true;
    return record.Finish(match.Ended() ? match.EndText() : "stopped while watching", error);
}

std::string MatchViewing::Figures() const
{
    char line[200];
    std::snprintf(line, sizeof line,
        "watching: %u of %u frames played, %" PRIu64 " of them unseen to catch up; caught up %u time%s", played,
        match.FramesKnown(), framesUnseen, catchUps, catchUps == 1 ? "" : "s");
    return line;
}

} // namespace tarn
