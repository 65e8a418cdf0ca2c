// watch_follower.h -- the viewer's side of a watched lobby match over NATS: the matches the lobby
// keeps, finding a room's newest match, and a thread that carries its messages, as the stream holds
// them, into a WatchInbox for the game thread to play
#pragma once

#include "net/watch/watch_connection.h"
#include "net/watch/watch_inbox.h"
#include "net/watch/watch_wire.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace tarn {

// A list of matches reads at most this many heads, whatever the stream holds (the shipped stream
// keeps a few thousand matches of ordinary length).
inline constexpr size_t kWatchHeadsReadMax = 8192;

// One match the lobby keeps, as its head and its inputs' last message tell.
struct WatchListing {
    std::string publicPart; // the room's code's public part
    WatchHead head;
    uint32_t frames = 0; // the frames published so far
    bool ended = false; // the last batch is in
    std::string endText;
};

// The matches the lobby keeps, newest first, at most `limit`: every head whose signature checks
// by the key it carries, with its frame count and end as the last batch signed by that key says
// (0 and not ended when its inputs' last message is none or not the match's). False with one
// line when the lobby cannot be reached or refuses.
bool ListWatchedMatches(const std::string &url, size_t limit, std::vector<WatchListing> &out, std::string &error);

class WatchFollower {
public:
    WatchFollower() = default;
    ~WatchFollower(); // Stop
    WatchFollower(const WatchFollower &) = delete;
    WatchFollower &operator=(const WatchFollower &) = delete;

    // Connects to the lobby at `url` and finds the newest match of the room that `code` names
    // (the whole code "K7QF-2MX" or its public part "K7QF", in either case). False with one line:
    // not a code, the lobby unreachable, "no match of room K7QF is kept in the lobby", ...
    bool Find(const std::string &url, const std::string &code, std::string &error);
    // The match Find found.
    const WatchListing &Match() const { return match; }

    // Starts a thread that offers every message of the match, in the stream's order from its
    // first, to `inbox`, waiting while the inbox is full; marks the inbox caught up once it has
    // offered everything the stream held when following began, and closes it with "" after the
    // match's last batch (signed by the head's key; the messages themselves are carried unchecked,
    // for the game to check) or on Stop, or with one line when the lobby goes away. Once per Find.
    void Follow(WatchInbox &inbox);

    // Ends the thread and the connection; returns promptly whatever the lobby does.
    void Stop();

private:
    void Carry(WatchInbox &inbox);
    // Offers one message, waiting while the inbox is full; false when Stop came first.
    bool Offer(WatchInbox &inbox, const uint8_t *data, size_t size);

    std::string url;
    WatchListing match;
    NatsConnection connection;
    JetStream jetStream;
    std::thread thread;
    std::atomic<bool> stopping { false };
};

} // namespace tarn
