// watch_inbox.cpp -- the ring of messages between the watched match's source and the game thread
#include "net/watch/watch_inbox.h"

#include <chrono>
#include <cstring>

namespace tarn {

static_assert(kWatchMessageMax <= UINT16_MAX, "a slot's size is kept in 16 bits");

// All slot storage is allocated here once, slot i starting at byte i * kWatchMessageMax; with zero
// slots Offer always refuses.
WatchInbox::WatchInbox(size_t slots)
    : bytes(slots * kWatchMessageMax)
    , sizes(slots)
{
}

bool WatchInbox::Offer(const uint8_t *data, size_t size)
{
    {
        std::lock_guard lock(mutex);
        if (closed || count == sizes.size())
            return false;
        // The slot after the newest, wrapping round: with 256 slots, first 250 and count 10, the
        // new message goes to slot 4.
        const size_t slot = (first + count) % sizes.size();
        // A message too long still takes a slot, stored as empty, so the messages after it keep
        // their order.
        const size_t kept = size <= kWatchMessageMax ? size : 0;
        if (kept)
            std::memcpy(&bytes[slot * kWatchMessageMax], data, kept);
        sizes[slot] = static_cast<uint16_t>(kept);
        ++count;
    }
    arrived.notify_all();
    return true;
}

void WatchInbox::MarkCaughtUp()
{
    {
        std::lock_guard lock(mutex);
        caughtUp = true;
    }
    arrived.notify_all();
}

void WatchInbox::Close(std::string reason)
{
    {
        std::lock_guard lock(mutex);
        if (closed)
            return;
        closed = true;
        closeReason = std::move(reason);
    }
    arrived.notify_all();
}

bool WatchInbox::Take(uint8_t *out, size_t &size)
{
    std::lock_guard lock(mutex);
    if (count == 0)
        return false;
    size = sizes[first];
    if (size)
        std::memcpy(out, &bytes[first * kWatchMessageMax], size);
    first = (first + 1) % sizes.size();
    --count;
    return true;
}

void WatchInbox::Wait(uint32_t ms)
{
    std::unique_lock lock(mutex);
    arrived.wait_for(lock, std::chrono::milliseconds(ms), [this] { return count > 0 || closed; });
}

bool WatchInbox::CaughtUp() const
{
    std::lock_guard lock(mutex);
    return caughtUp;
}

bool WatchInbox::Ended(std::string &reason) const
{
    std::lock_guard lock(mutex);
    // Ended waits for the ring to drain, so messages offered before the close are still taken.
    if (!closed || count > 0)
        return false;
    reason = closeReason;
    return true;
}

} // namespace tarn
