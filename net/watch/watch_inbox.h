// watch_inbox.h -- the messages of a watched match on their way from where they are fetched (the
// lobby client's thread on the desktop, the web page in the browser) to the game thread that plays
// them: a fixed ring of message slots, filled and emptied by two threads
#pragma once

#include "net/watch/watch_wire.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

class WatchInbox {
public:
    // Room for `slots` messages, made once.
    explicit WatchInbox(size_t slots = 256);

    // The source's side. Offer copies one message in; false when the ring is full or the inbox is
    // closed (the source offers it again later). Messages longer than kWatchMessageMax are taken
    // as empty ones, which no reader accepts.
    bool Offer(const uint8_t *data, size_t size);
    // Everything the stream held when watching began has been offered: from here on messages come
    // as the match is played.
    void MarkCaughtUp();
    // No more messages will come; `reason` says why in one line ("" when the source simply
    // stopped, as when the player left).
    void Close(std::string reason);

    // The game's side. Copies the oldest message into `out` (kWatchMessageMax bytes); false when
    // there is none.
    bool Take(uint8_t *out, size_t &size);
    // Waits up to `ms` for a message, the catching up, or the close.
    void Wait(uint32_t ms);
    bool CaughtUp() const;
    // True once closed and emptied, with the close's reason.
    bool Ended(std::string &reason) const;

private:
    mutable std::mutex mutex;
    std::condition_variable arrived;
    std::vector<uint8_t> bytes; // slots * kWatchMessageMax
    std::vector<uint16_t> sizes;
    size_t first = 0; // the oldest message's slot
    size_t count = 0;
    bool caughtUp = false;
    bool closed = false;
    std::string closeReason;
};

} // namespace tarn
