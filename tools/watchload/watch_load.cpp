// watch_load.cpp -- many light viewers of one lobby match in one process: each its own follower
// (its own NATS connection and consumer), inbox and checked match, with a thread that takes the
// messages as they come and notes how far behind the live moment each batch arrived. Once all have
// the match's last batch, every viewer's frames are played through the match rules, unseen, and
// each viewer's final state is checked against the players'.
#include "engine/display/display.h"
#include "engine/music/sound_calls.h"
#include "game/game.h"
#include "game/state_checksum.h"
#include "net/data_checksum.h"
#include "net/fighter_buttons.h"
#include "net/online_match.h"
#include "net/watch/watch_connection.h"
#include "net/watch/watch_follower.h"
#include "net/watch/watch_inbox.h"
#include "net/watch/watch_keys.h"
#include "net/watch/watched_match.h"
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace tarn;
using SteadyClock = std::chrono::steady_clock;

// A viewer takes each message within a few milliseconds, so a small ring is plenty; the game's
// own 256 slots would cost 380 KB a viewer for nothing.
constexpr size_t kInboxSlots = 64;
// How long a viewer's thread waits for the next message before it looks at the time left.
constexpr uint32_t kTakeWaitMs = 50;
// The host publishes the head just after the players connect: the first viewer asks for the
// room's match again until it is there, for at most this long.
constexpr auto kFindWait = std::chrono::seconds(20);
constexpr auto kFindPause = std::chrono::milliseconds(200);
constexpr double kFrameMs = 1000.0 / 30.0;
constexpr const char *kBankFiles[2] = { "GRUNDA.SPR", "GRUNDAB.SPR" };
// Room made at once for the batches of a match of four minutes, so that taking them does not
// allocate as they come (a longer match grows the list).
constexpr size_t kArrivalsRoom = 4 * 60 * 4;

// A batch that brought new frames, as one viewer took it.
struct Arrival {
    uint32_t lastFrame = 0; // the batch's last frame: the same batch for every viewer
    double unixMs = 0; // when the viewer's thread took it, on the wall clock
    bool following = false; // the viewer had caught up with the stream (else it was catching up)
};

struct Viewer {
    Viewer() { arrivals.reserve(kArrivalsRoom); }

    // The inbox outlives the follower's thread, which offers into it until Stop.
    WatchInbox inbox { kInboxSlots };
    WatchFollower follower;
    WatchedMatch match { CheckWatchSignature };
    std::thread taker;
    std::atomic<bool> done { false };
    std::string error; // why this viewer did not reach the match's end ("" when it did)
    std::vector<Arrival> arrivals;
    bool played = false;
    uint64_t state = 0; // the final state after its frames are played
};

double UnixMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The viewer's own thread: each message is taken as soon as the follower offers it and checked as
// the game would check it; when a batch brings new frames, the moment it came is noted.
void TakeMessages(Viewer &viewer, const std::atomic<bool> &timeUp)
{
    std::array<uint8_t, kWatchMessageMax> message {};
    // The follower offers the stream's backlog far faster than this thread wakes, and marks the
    // inbox caught up before the backlog has been taken: the viewer follows live only once it has
    // emptied the inbox after that mark.
    bool following = false;
    for (;;) {
        size_t size = 0;
        const bool caughtUp = viewer.inbox.CaughtUp();
        while (viewer.inbox.Take(message.data(), size)) {
            const double arrived = UnixMs();
            const uint32_t known = viewer.match.FramesKnown();
            if (!viewer.match.Take(message.data(), size, viewer.error))
                return;
            const uint32_t now = viewer.match.FramesKnown();
            if (now > known)
                viewer.arrivals.push_back({ now - 1, arrived, following });
        }
        following = following || caughtUp;
        std::string reason;
        if (viewer.match.Ended())
            return;
        if (viewer.inbox.Ended(reason)) {
            viewer.error = reason.empty() ? "the lobby stopped sending the match before its end" : reason;
            return;
        }
        if (timeUp) {
            viewer.error = "the wait ran out at frame " + std::to_string(viewer.match.FramesKnown());
            return;
        }
        viewer.inbox.Wait(kTakeWaitMs);
    }
}

// The first viewer finds the room's match, asking again while the host has not published it yet.
bool FindFirst(Viewer &viewer, const std::string &url, const std::string &room, std::string &error)
{
    const SteadyClock::time_point deadline = SteadyClock::now() + kFindWait;
    while (!viewer.follower.Find(url, room, error)) {
        if (SteadyClock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kFindPause);
    }
    return true;
}

// The match plays the same only with the game's own version and data.
bool SameGame(const WatchHead &head, const std::string &dataDir, std::string &error)
{
    if (head.version != TARN_VERSION) {
        error = "the match is played with tarnholme " + head.version + " and this is " + TARN_VERSION;
        return false;
    }
    if (head.dataChecksum != DataChecksum(dataDir)) {
        error = "the match is played with other data files than those in " + dataDir;
        return false;
    }
    return true;
}

// Every viewer's frames through the match rules on the headless platform, unseen (collisions only,
// as a viewer catching up plays them), one viewer after the other on one game whose banks are
// loaded once.
bool PlayEveryViewer(std::vector<std::unique_ptr<Viewer>> &viewers, const std::string &dataDir, std::string &error)
{
    HeadlessPlatform platform;
    Game game;
    if (InitDisplay(game.display, { platform.clock, platform.presenter }, nullptr) != 1
        || SetVideoMode(game.display, 320, 200, 16) != 1
        || CreateDisplaySurfaces(game.display, DISPLAY_SYSTEM_MEMORY | DISPLAY_WAIT_VERTICAL_BLANK, nullptr, nullptr)
            != 1) {
        error = std::string("the headless display refused: ") + DescribeDisplayError(game.display.error);
        return false;
    }
    for (int f = 0; f < 2; ++f) {
        game.banks[f].Load(game.display, DataFilePath(dataDir, kBankFiles[f]).c_str());
        if (game.banks[f].error != SpriteBankError::None) {
            error = std::string(kBankFiles[f]) + ": " + DescribeSpriteBankError(game.banks[f].error);
            return false;
        }
    }
    ButtonsKeyInput keys;
    for (const std::unique_ptr<Viewer> &viewer : viewers) {
        if (!viewer->match.HasHead())
            continue;
        game.ResetMatch();
        const WatchedMatch &match = viewer->match;
        for (uint32_t frame = 0; frame < match.FramesKnown(); ++frame)
            if (!PlayRecordedFrame(game, match.Rules(), match.Record(), frame, keys, false))
                break;
        viewer->state = GameStateChecksum(game.state);
        viewer->played = true;
    }
    for (SpriteBank &bank : game.banks)
        bank.Free();
    ShutdownDisplay(game.display);
    return true;
}

// The value at `fraction` of the sorted figures (nearest rank).
double Rank(const std::vector<double> &sorted, double fraction)
{
    const size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    return sorted[std::clamp<size_t>(rank, 1, sorted.size()) - 1];
}

// When the lobby stored each of the match's batches (the stream's own time of the message, on the
// same clock as the viewers'), by the batch's last frame: what splits a delay into the host's part
// and the part of the server and its clients. Read once the viewers are done, on a connection of
// its own; only batches signed by the match's key count.
bool ReadStoredTimes(
    const std::string &url, const WatchListing &match, std::map<uint32_t, double> &stored, std::string &error)
{
    NatsConnection connection;
    JetStream jetStream;
    if (!ConnectToLobby(url, connection, jetStream, error))
        return false;
    const std::string subject = WatchSubject(match.publicPart, match.head.id, "inputs");
    Consumer consumer;
    natsStatus status = FollowStream(jetStream.get(), subject, js_DeliverAll, consumer);
    // A match has at most one message a frame (and the last), however the lobby answers.
    for (uint32_t read = 0; status == NATS_OK && read <= kWatchFramesMax; ++read) {
        natsMsg *next = nullptr;
        status = natsSubscription_NextMsg(&next, consumer.get(), kWatchLobbyWaitMs);
        const NatsMsg message(next);
        jsMsgMetaData *meta = nullptr;
        if (status != NATS_OK || (status = natsMsg_GetMetaData(&meta, next)) != NATS_OK)
            break;
        const double storedMs = static_cast<double>(meta->Timestamp) / 1e6;
        const bool last = meta->NumPending == 0;
        jsMsgMetaData_Destroy(meta);
        const auto *data = reinterpret_cast<const uint8_t *>(natsMsg_GetData(next));
        const size_t size = static_cast<size_t>(std::max(natsMsg_GetDataLength(next), 0));
        WatchBatch batch;
        std::string ignored;
        if (size > kWatchSignatureBytes && ParseWatchBatch(data, size, batch, ignored) && batch.id == match.head.id
            && batch.count > 0
            && CheckWatchSignature(
                match.head.key, data, size - kWatchSignatureBytes, data + size - kWatchSignatureBytes))
            stored.emplace(batch.firstFrame + batch.count - 1, storedMs);
        if (last)
            return true;
    }
    error = "the lobby did not give the match's batches again: " + NatsErrorText(status);
    return false;
}

// The delays, sorted: of every viewer's batches behind the live moment (once caught up, and while
// catching up), behind the lobby's storing of the batch and behind the first viewer that took the
// same batch (once caught up); and of each batch once, the lobby's storing behind the live moment.
struct Delays {
    std::vector<double> live;
    std::vector<double> catchingUp;
    std::vector<double> behindStored;
    std::vector<double> behindFirst;
    std::vector<double> storedBehindLive;
};

Delays GatherDelays(const std::vector<std::unique_ptr<Viewer>> &viewers, uint64_t startedUnixMs,
    const std::map<uint32_t, double> &stored)
{
    const auto due = [startedUnixMs](uint32_t frame) { return static_cast<double>(startedUnixMs) + frame * kFrameMs; };
    std::map<uint32_t, double> first;
    for (const std::unique_ptr<Viewer> &viewer : viewers)
        for (const Arrival &arrival : viewer->arrivals) {
            const auto [at, added] = first.emplace(arrival.lastFrame, arrival.unixMs);
            if (!added)
                at->second = std::min(at->second, arrival.unixMs);
        }
    Delays delays;
    for (const auto &[frame, storedMs] : stored)
        delays.storedBehindLive.push_back(storedMs - due(frame));
    for (const std::unique_ptr<Viewer> &viewer : viewers)
        for (const Arrival &arrival : viewer->arrivals) {
            (arrival.following ? delays.live : delays.catchingUp).push_back(arrival.unixMs - due(arrival.lastFrame));
            if (!arrival.following)
                continue;
            delays.behindFirst.push_back(arrival.unixMs - first[arrival.lastFrame]);
            if (const auto at = stored.find(arrival.lastFrame); at != stored.end())
                delays.behindStored.push_back(arrival.unixMs - at->second);
        }
    for (std::vector<double> *sorted :
        { &delays.live, &delays.catchingUp, &delays.behindStored, &delays.behindFirst, &delays.storedBehindLive })
        std::sort(sorted->begin(), sorted->end());
    return delays;
}

void PrintDelays(const char *what, const std::vector<double> &sorted)
{
    if (sorted.empty()) {
        std::printf("%s: no batches\n", what);
        return;
    }
    std::printf("%s: median %.0f ms, 90th %.0f ms, worst %.0f ms (best %.0f ms, %zu batches)\n", what,
        Rank(sorted, 0.5), Rank(sorted, 0.9), sorted.back(), sorted.front(), sorted.size());
}

// A state as the summary line prints it: 16 hex digits.
bool ReadState(const std::string &text, uint64_t &state)
{
    if (text.size() != 16 || text.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    state = std::strtoull(text.c_str(), nullptr, 16);
    return true;
}

bool ReadStateLine(uint64_t &state)
{
    char line[64];
    if (!std::fgets(line, sizeof line, stdin))
        return false;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return ReadState(text, state);
}

int Usage()
{
    std::fprintf(stderr,
        "usage: watch-load VIEWERS LOBBY_URL ROOM PLAYERS_STATE [--data DIR] [--wait SECONDS]\n"
        "  VIEWERS 1..2000; ROOM the room's code or its public part; PLAYERS_STATE the 16 hex digits of\n"
        "  the players' 'state' (their summary line), or - to read them from the standard input once\n"
        "  the viewers are done (the viewers start while the match is played, before its end is known);\n"
        "  --data the game data (the build's by default); --wait how long the viewers may take to get\n"
        "  the match's last batch (600 s)\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4 || args.size() % 2 != 0)
        return Usage();
    const int count = std::atoi(args[0].c_str());
    const std::string url = args[1], room = args[2];
    const bool stateLater = args[3] == "-";
    uint64_t playersState = 0;
    if (!stateLater && !ReadState(args[3], playersState))
        return Usage();
    std::string dataDir = TARN_BUILD_DATA_DIR;
    int waitSeconds = 600;
    for (size_t i = 4; i + 1 < args.size(); i += 2) {
        if (args[i] == "--data")
            dataDir = args[i + 1];
        else if (args[i] == "--wait")
            waitSeconds = std::atoi(args[i + 1].c_str());
        else
            return Usage();
    }
    if (count < 1 || count > 2000 || waitSeconds < 1)
        return Usage();

    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int v = 0; v < count; ++v)
        viewers.push_back(std::make_unique<Viewer>());
    std::string error;
    if (!FindFirst(*viewers[0], url, room, error)) {
        std::fprintf(stderr, "watch-load: %s\n", error.c_str());
        return 1;
    }
    const WatchListing found = viewers[0]->follower.Match();
    if (!SameGame(found.head, dataDir, error)) {
        std::fprintf(stderr, "watch-load: %s\n", error.c_str());
        return 1;
    }
    // Everyone connects first, then all follow at once: the lobby sees the viewers together, and
    // each is counted as following only once it has caught up with the stream.
    const SteadyClock::time_point connecting = SteadyClock::now();
    for (int v = 1; v < count; ++v) {
        Viewer &viewer = *viewers[static_cast<size_t>(v)];
        if (!viewer.follower.Find(url, room, viewer.error))
            continue;
        if (viewer.follower.Match().head.id != found.head.id)
            viewer.error = "found another match of the room";
    }
    const double connectSeconds = std::chrono::duration<double>(SteadyClock::now() - connecting).count();
    std::atomic<bool> timeUp { false };
    for (const std::unique_ptr<Viewer> &viewer : viewers) {
        if (!viewer->error.empty()) {
            viewer->done = true;
            continue;
        }
        viewer->taker = std::thread([&timeUp, &viewer = *viewer] {
            TakeMessages(viewer, timeUp);
            viewer.done = true;
        });
        viewer->follower.Follow(viewer->inbox);
    }
    const SteadyClock::time_point deadline = SteadyClock::now() + std::chrono::seconds(waitSeconds);
    const auto allDone = [&] {
        return std::all_of(viewers.begin(), viewers.end(), [](const auto &viewer) { return viewer->done.load(); });
    };
    while (!allDone() && SteadyClock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    timeUp = true;
    for (const std::unique_ptr<Viewer> &viewer : viewers) {
        if (viewer->taker.joinable())
            viewer->taker.join();
        viewer->follower.Stop();
    }

    if (stateLater && !ReadStateLine(playersState)) {
        std::fprintf(stderr, "watch-load: the players' state did not come on the standard input (16 hex digits)\n");
        return 1;
    }
    if (!PlayEveryViewer(viewers, dataDir, error)) {
        std::fprintf(stderr, "watch-load: %s\n", error.c_str());
        return 1;
    }
    int ended = 0, agreeing = 0;
    std::map<std::string, int> reasons;
    std::map<uint32_t, int> framesSeen;
    for (const std::unique_ptr<Viewer> &viewer : viewers) {
        if (viewer->error.empty() && viewer->match.Ended())
            ++ended;
        else
            ++reasons[viewer->error];
        agreeing += viewer->played && viewer->state == playersState;
        ++framesSeen[viewer->match.FramesKnown()];
    }
    const bool allAgree = agreeing == count;
    std::printf("viewers %d of room %s, match %s: %d followed it to its end (connecting took %.1f s)\n", count,
        found.publicPart.c_str(), FormatWatchId(found.head.id).c_str(), ended, connectSeconds);
    for (const auto &[reason, times] : reasons)
        std::printf("  %d did not: %s\n", times, reason.c_str());
    std::printf("frames:");
    for (const auto &[frames, times] : framesSeen)
        std::printf(" %u (%d viewer%s)", frames, times, times == 1 ? "" : "s");
    std::printf("\nall agree: %s (%d of %d end in the players' state %016" PRIx64 ")\n", allAgree ? "yes" : "no",
        agreeing, count, playersState);
    std::map<uint32_t, double> stored;
    if (!ReadStoredTimes(url, found, stored, error))
        std::printf("(the lobby's own times of the batches are missing: %s)\n", error.c_str());
    const Delays delays = GatherDelays(viewers, found.head.startedUnixMs, stored);
    PrintDelays("delay behind the live moment", delays.live);
    PrintDelays(
        "  the host's part (the lobby's storing of each batch behind the live moment)", delays.storedBehindLive);
    PrintDelays("  the lobby's and the viewers' part (arrival behind the storing)", delays.behindStored);
    PrintDelays("delay behind the first viewer to take the same batch", delays.behindFirst);
    PrintDelays(
        "delay while catching up (batches in the stream before a viewer came; in none above)", delays.catchingUp);
    std::printf("(behind the live moment: a batch's arrival at its viewer's thread minus the moment its last frame\n"
                " was due at the host, the head's start + frame / 30 s, all on this machine's one clock. The\n"
                " host's part, up to the lobby's storing of the batch (the stream's time of the message): how far\n"
                " its game ran behind 30 frames a second (its start-up after taking the start time, frames held to\n"
                " keep in step, hold-ups of its thread), its confirmation of the frame, its 250 ms batching and\n"
                " publishing. The rest: the server's delivery to each consumer and the client's reading, signature\n"
                " check and hand-over to the viewer's thread. Behind the first viewer: what more viewers cost.)\n");
    return allAgree ? 0 : 1;
}
