// watched_match.cpp -- a viewer's checks on each message of the match it watches
#include "net/watch/watched_match.h"

#include "net/online_match.h"

#include <algorithm>
#include <cstring>

namespace tarn {

namespace {

bool Refuse(std::string &error, std::string text)
{
    error = std::move(text);
    return false;
}

} // namespace

WatchedMatch::WatchedMatch(WatchSignatureCheck check, uint32_t frameRoom)
    : check(check)
{
    record.frames.reserve(frameRoom);
}

bool WatchedMatch::Signed(const uint8_t *data, size_t size) const
{
    return size >= kWatchSignatureBytes
        && check(head.key, data, size - kWatchSignatureBytes, data + size - kWatchSignatureBytes);
}

bool WatchedMatch::Take(const uint8_t *data, size_t size, std::string &error)
{
    WatchKind kind {};
    if (!WatchKindOf(data, size, kind))
        return Refuse(error, "a message that is not the match's came under its name");
    if (!hasHead && kind == WatchKind::Batch)
        return Refuse(error, "the match's frames came before its head");
    switch (kind) {
    case WatchKind::Head:
        return TakeHead(data, size, error);
    case WatchKind::Seen:
        return TakeSeen(data, size, error);
    case WatchKind::Batch:
        return TakeBatch(data, size, error);
    }
    return false;
}

bool WatchedMatch::TakeHead(const uint8_t *data, size_t size, std::string &error)
{
    if (hasHead)
        return Refuse(error, "a second head came for the match");
    if (!ParseWatchHead(data, size, head, error))
        return false;
    // The head carries the key it is signed with: what makes it the players' is that the other
    // player's record names the same key, and that nobody else knew the match's id before it.
    if (!Signed(data, size))
        return Refuse(error, "the match's head is not signed by the key it names");
    hasHead = true;
    record.version = head.version;
    record.dataChecksum = head.dataChecksum;
    record.startFrame = head.startFrame;
    record.rounds = head.rounds;
    rules = RulesOf(record);
    // The other player's record may have been stored first; it is checked now that the key is known.
    return !heldSeen.has_value() || CheckSeen(*heldSeen, error);
}

bool WatchedMatch::TakeSeen(const uint8_t *data, size_t size, std::string &error)
{
    WatchSeen seen;
    if (!ParseWatchSeen(data, size, seen, error))
        return false;
    if (heldSeen)
        return Refuse(error, "a second record of the match's key came");
    heldSeen.emplace(data, data + size);
    return !hasHead || CheckSeen(*heldSeen, error);
}

// Both players publish as soon as they have agreed on the match's key, each not knowing when the
// other does: whoever learned the id from the first of the two could publish a head or a record of
// its own, but never both before the players, so two keys that differ mean the match is not to be
// believed.
bool WatchedMatch::CheckSeen(const std::vector<uint8_t> &message, std::string &error) const
{
    WatchSeen seen;
    if (!ParseWatchSeen(message.data(), message.size(), seen, error))
        return false;
    if (seen.id != head.id || seen.key != head.key)
        return Refuse(error, "the other player's record names another key: this is not the players' match");
    if (!Signed(message.data(), message.size()))
        return Refuse(error, "the other player's record is not signed by the match's key");
    return true;
}

bool WatchedMatch::TakeBatch(const uint8_t *data, size_t size, std::string &error)
{
    WatchBatch batch;
    if (!ParseWatchBatch(data, size, batch, error))
        return false;
    if (batch.id != head.id)
        return Refuse(error, "a batch of another match came under the match's name");
    if (!Signed(data, size))
        return Refuse(error, "a batch of frames is not signed by the match's key (forged or broken)");
    const uint32_t known = FramesKnown();
    if (ended && batch.firstFrame + batch.count > known)
        return Refuse(error, "frames came after the match's end");
    if (batch.firstFrame > known)
        return Refuse(error,
            "frames " + std::to_string(known) + " to " + std::to_string(batch.firstFrame - 1)
                + " of the match are missing");
    // A batch sent again (the lobby may deliver one twice) repeats what is known; only new frames are
    // kept, and the repeated ones must be the same.
    const uint32_t repeated = std::min<uint32_t>(known - batch.firstFrame, batch.count);
    for (uint32_t i = 0; i < repeated; ++i) {
        const auto &had = record.frames[batch.firstFrame + i];
        if (had[0] != batch.buttons[2 * i] || had[1] != batch.buttons[2 * i + 1])
            return Refuse(error, "frame " + std::to_string(batch.firstFrame + i) + " came twice, different");
    }
    for (uint32_t i = repeated; i < batch.count; ++i)
        record.frames.push_back({ batch.buttons[2 * i], batch.buttons[2 * i + 1] });
    if (batch.last && !ended) {
        ended = true;
        endText = batch.endText;
    }
    return true;
}

} // namespace tarn
