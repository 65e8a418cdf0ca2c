// watched_match_test.cpp -- a viewer's checks on the stream of a match: what it keeps, and each way
// a message that is not the players' is refused
#include "net/watch/watched_match.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

// Signatures stand in as 64 copies of the key's first byte: "signed by the key" is then easy to
// make and to forge in a test, which the real check (Ed25519) is not.
bool KeyedFill(const WatchKey &key, const uint8_t *, size_t, const uint8_t signature[kWatchSignatureBytes])
{
    // The message bytes are ignored. A signature checks only when every one of its bytes equals
    // the key's first byte.
    for (size_t i = 0; i < kWatchSignatureBytes; ++i)
        if (signature[i] != key[0])
            return false;
    return true;
}

// Every message built here uses this id unless a case passes another one.
constexpr WatchId kId { 9, 8, 7, 6, 5, 4, 3, 2 };

// Only the first byte is set, since it is the only byte KeyedFill compares.
WatchKey Key(uint8_t first)
{
    WatchKey key {};
    key[0] = first;
    return key;
}

// Cuts the buffer to the encoding, then adds a signature made of `signer` bytes. The message
// checks against a key whose first byte equals `signer`.
std::vector<uint8_t> Finish(std::vector<uint8_t> bytes, size_t size, uint8_t signer)
{
    bytes.resize(size);
    bytes.resize(size + kWatchSignatureBytes, signer);
    return bytes;
}

// By default the key and the signer are both 1, so the head is signed by the key it names; giving
// them different values makes a forged head.
std::vector<uint8_t> Head(uint8_t key = 1, uint8_t signer = 1)
{
    WatchHead head;
    head.id = kId;
    head.version = "0.1.0";
    head.startFrame = 2;
    head.rounds = 3;
    head.key = Key(key);
    std::vector<uint8_t> bytes(kWatchMessageMax);
    return Finish(bytes, EncodeWatchHead(head, bytes.data()), signer);
}

// Always signed with 1. A key other than 1 names a different key from the default head's.
std::vector<uint8_t> Seen(uint8_t key = 1)
{
    std::vector<uint8_t> bytes(kWatchMessageMax);
    return Finish(bytes, EncodeWatchSeen({ kId, Key(key) }, bytes.data()), 1);
}

std::vector<uint8_t> Batch(
    uint32_t first, std::vector<uint8_t> buttons, bool last = false, uint8_t signer = 1, WatchId id = kId)
{
    // The frame count is the button bytes divided by two, since there are two bytes a frame.
    const WatchBatch batch { id, first, static_cast<uint16_t>(buttons.size() / 2), last, buttons.data(), "knock-out" };
    std::vector<uint8_t> bytes(kWatchMessageMax);
    return Finish(bytes, EncodeWatchBatch(batch, bytes.data()), signer);
}

TEST(WatchedMatch, KeepsTheFramesInOrderToTheEnd)
{
    WatchedMatch match(KeyedFill);
    std::string error;
    // Traced: the seen message comes before the head and is kept; frames 0 and 1 are {1,2} and
    // {3,4}; the repeated batch and the batch starting at 1 agree on what they overlap; an empty
    // last batch at frame 3 ends the match; frame 2 = {5,6} fills the gap before the end. That
    // gives three frames, and frames[2][1] is 6.
    for (const std::vector<uint8_t> &message : { Seen(), Head(), Batch(0, { 1, 2, 3, 4 }), Batch(0, { 1, 2, 3, 4 }),
             Batch(1, { 3, 4, 5, 6 }), Batch(3, {}, true), Batch(2, { 5, 6 }, true) })
        ASSERT_TRUE(match.Take(message.data(), message.size(), error)) << error;
    EXPECT_EQ(match.FramesKnown(), 3u);
    EXPECT_TRUE(match.Ended());
    EXPECT_EQ(match.EndText(), "knock-out");
    EXPECT_EQ(match.Record().startFrame, 2u);
    EXPECT_EQ(match.Record().rounds, 3);
    EXPECT_TRUE(match.Rules().rounded);
    EXPECT_EQ(match.Record().frames[2][1], 6);
}

TEST(WatchedMatch, RefusesWhatIsNotThePlayersMatch)
{
    const std::vector<uint8_t> start = Head();
    const std::vector<uint8_t> twoFrames = Batch(0, { 1, 2, 3, 4 });
    struct Case {
        const char *what;
        std::vector<std::vector<uint8_t>> before;
        std::vector<uint8_t> refused;
        const char *reason;
    };
    const Case cases[] = {
        { "frames before the head", {}, twoFrames, "before its head" },
        { "a head signed by another key", {}, Head(1, 2), "not signed by the key it names" },
        { "a second head", { start }, Head(), "a second head" },
        { "a record of another key", { start }, Seen(2), "names another key" },
        { "a record of another key, first", { Seen(2) }, start, "names another key" },
        { "a second record", { start, Seen() }, Seen(), "a second record" },
        { "a forged batch", { start }, Batch(0, { 1, 2 }, false, 2), "forged or broken" },
        { "a batch of another match", { start }, Batch(0, { 1, 2 }, false, 1, WatchId {}), "another match" },
        { "a gap", { start, twoFrames }, Batch(3, { 1, 2 }), "frames 2 to 2 of the match are missing" },
        { "a frame changed", { start, twoFrames }, Batch(1, { 3, 5 }), "frame 1 came twice, different" },
        { "frames after the end", { start, Batch(0, { 1, 2 }, true) }, Batch(1, { 1, 2 }), "after the match's end" },
        { "not a message", { start }, std::vector<uint8_t>(80, 'x'), "not the match's" },
    };
    // Each case gets a new match; every message in `before` must be accepted before the refused
    // one is offered.
    for (const Case &c : cases) {
        WatchedMatch match(KeyedFill);
        std::string error;
        for (const std::vector<uint8_t> &message : c.before)
            ASSERT_TRUE(match.Take(message.data(), message.size(), error)) << c.what << ": " << error;
        EXPECT_FALSE(match.Take(c.refused.data(), c.refused.size(), error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

} // namespace
} // namespace tarn
