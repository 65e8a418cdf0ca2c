// match_broadcaster.h -- a lobby match published for viewers as it is played: the host's head and
// batches of confirmed frames, or the joiner's record of the match's key, sent to the lobby's
// stream from a thread of the broadcaster's own so that the match never waits on the lobby
#pragma once

#include "net/watch/watch_keys.h"
#include "net/watch/watch_wire.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

namespace tarn {

// The frames the game may confirm ahead of the lobby before the broadcast gives up: nine minutes
// at 30 frames a second, 32 KB. A lobby that far behind is not coming back in time for viewers.
inline constexpr size_t kBroadcastRingFrames = 16384;
// How often the host sends what was confirmed since the last batch.
inline constexpr uint32_t kBroadcastBatchMs = 250;

class MatchBroadcaster {
public:
    explicit MatchBroadcaster(size_t ringFrames = kBroadcastRingFrames);
    // Finish("", 0) when the match did not finish it.
    ~MatchBroadcaster();
    MatchBroadcaster(const MatchBroadcaster &) = delete;
    MatchBroadcaster &operator=(const MatchBroadcaster &) = delete;

    // Starts the thread, which connects to `lobbyUrl` on a connection of its own and publishes
    // under tarn.watch.<publicPart>.<id>: hosting, the head (`head`'s fields, with the signer's id
    // and key), then every kBroadcastBatchMs the frames confirmed since the last batch, then the
    // last batch; joining, the seen record only. Head and seen go only where nothing was published
    // before ("Nats-Expected-Last-Subject-Sequence: 0"), so the first stands. Once only.
    void Start(const std::string &lobbyUrl, const std::string &publicPart, const WatchSigner &signer,
        const WatchHead &head, bool hosting);

    // Game thread, each confirmed frame once, from 0 in order (the joiner's are ignored). Never
    // blocks and never allocates: the frame goes into a fixed ring. When the ring is full (the
    // lobby has fallen kBroadcastRingFrames behind) the broadcast stops and Trouble() says so.
    void Frame(uint32_t frame, const uint8_t buttons[2]);

    // Game thread, after the match's last Frame: the frames not yet sent and the last batch, which
    // carries `endText` (made printable, at most kWatchEndTextMax letters), waiting at most `waitMs`
    // for the lobby to take them. Later calls do nothing. A thread that has not finished by then
    // goes on alone with what is left (each call to the lobby is bounded) and ends.
    void Finish(const std::string &endText, uint32_t waitMs);

    // "" while all is well, else one line for the terminal, such as "watching: the lobby at
    // nats://... cannot be reached: ...": the broadcast has stopped.
    std::string Trouble() const;

private:
    struct Shared;
    static void Publish(const std::shared_ptr<Shared> &shared);

    // Shared with the thread, which keeps it alive when Finish leaves it behind.
    std::shared_ptr<Shared> shared;
    std::thread thread;
    bool started = false;
    bool finished = false;
};

} // namespace tarn
