// watched_match.h -- what a viewer knows of the match it watches: the head, checked against its own
// signature, and every confirmed frame so far, each batch checked against the head's key and its
// place in the match
#pragma once

#include "game/rounds.h"
#include "net/match_record.h"
#include "net/watch/watch_wire.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarn {

class WatchedMatch {
public:
    // `check` verifies signatures (WatchSignatureCheck); `frameRoom` frames are made room for at
    // once, so that following a match of that length allocates nothing as it goes.
    explicit WatchedMatch(WatchSignatureCheck check, uint32_t frameRoom = 36000);

    // Takes one message of the match's stream, in stream order: the head and the other player's
    // record (in either order), then the batches. False with a one-line reason when it cannot be the match's
    // (broken, signed by another key, for another match, a batch out of place, frames after the
    // end): watching ends there. A batch that repeats frames already known, alike, is passed over.
    bool Take(const uint8_t *data, size_t size, std::string &error);

    bool HasHead() const { return hasHead; }
    const WatchHead &Head() const { return head; }
    // The match as a recording holds it: version, data, start frame, rounds and the frames so far.
    const MatchRecord &Record() const { return record; }
    // The rules the match is played with, from its head.
    const MatchRules &Rules() const { return rules; }
    uint32_t FramesKnown() const { return static_cast<uint32_t>(record.frames.size()); }
    // The last batch came: no frame follows, and how the match ended.
    bool Ended() const { return ended; }
    const std::string &EndText() const { return endText; }

private:
    bool TakeHead(const uint8_t *data, size_t size, std::string &error);
    bool TakeSeen(const uint8_t *data, size_t size, std::string &error);
    bool TakeBatch(const uint8_t *data, size_t size, std::string &error);
    bool CheckSeen(const std::vector<uint8_t> &message, std::string &error) const;
    bool Signed(const uint8_t *data, size_t size) const;

    WatchSignatureCheck check;
    bool hasHead = false;
    WatchHead head;
    MatchRecord record;
    MatchRules rules;
    std::optional<std::vector<uint8_t>> heldSeen; // the other player's record, once it came
    bool ended = false;
    std::string endText;
};

} // namespace tarn
