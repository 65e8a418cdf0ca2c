// watch_wire_test.cpp -- the watching messages written and read back, what a reader refuses, and
// the ring that carries them to the game thread
#include "net/watch/watch_inbox.h"
#include "net/watch/watch_wire.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

// A message as sent: the encoding with a signature's room after it (its bytes are not read here).
std::vector<uint8_t> Signed(size_t (*encode)(const WatchHead &, uint8_t *), const WatchHead &head)
{
    // The buffer starts at the largest message size so the encoder always has room to write into.
    std::vector<uint8_t> out(kWatchMessageMax);
    // Cuts the buffer down to the encoding plus room for a signature, so the parsers see a message
    // of the length a sender would send.
    out.resize(encode(head, out.data()) + kWatchSignatureBytes, 0xEE);
    return out;
}

// Does the same for a batch: the encoding, then the signature's room.
std::vector<uint8_t> SignedBatch(const WatchBatch &batch)
{
    std::vector<uint8_t> out(kWatchMessageMax);
    out.resize(EncodeWatchBatch(batch, out.data()) + kWatchSignatureBytes, 0xEE);
    return out;
}

// Every field is set and nonzero, so a field that was dropped or read from the wrong place would
// show; the id's last byte 0xfe also checks that hex is written in lower case.
WatchHead SomeHead()
{
    WatchHead head;
    head.id = { 1, 2, 3, 4, 5, 6, 7, 0xfe };
    head.version = "0.1.0";
    head.dataChecksum = 0x0123456789abcdefULL;
    head.startFrame = 60;
    head.rounds = 3;
    head.startedUnixMs = 1765670400000ULL;
    // Multiplying by 7 gives each key byte a different value (7 is odd, so i*7 mod 256 repeats
    // only after 256 bytes), so a key copied from the wrong offset would not compare equal.
    for (size_t i = 0; i < kWatchKeyBytes; ++i)
        head.key[i] = static_cast<uint8_t>(i * 7);
    return head;
}

TEST(WatchWire, EveryMessageReadsBackAsWritten)
{
    const WatchHead head = SomeHead();
    std::vector<uint8_t> bytes = Signed(EncodeWatchHead, head);
    WatchKind kind {};
    // The kind is found from the bytes alone, before any full parse.
    ASSERT_TRUE(WatchKindOf(bytes.data(), bytes.size(), kind));
    EXPECT_EQ(kind, WatchKind::Head);
    // The key is where the web page looks for it: just before the signature.
    EXPECT_TRUE(std::equal(head.key.begin(), head.key.end(), bytes.end() - kWatchSignatureBytes - kWatchKeyBytes));
    WatchHead read;
    std::string error;
    // The parser is given the whole message, signature room included, and reads the key back from
    // just before that room.
    ASSERT_TRUE(ParseWatchHead(bytes.data(), bytes.size(), read, error)) << error;
    EXPECT_EQ(read.id, head.id);
    EXPECT_EQ(read.version, head.version);
    EXPECT_EQ(read.dataChecksum, head.dataChecksum);
    EXPECT_EQ(read.startFrame, head.startFrame);
    EXPECT_EQ(read.rounds, head.rounds);
    EXPECT_EQ(read.startedUnixMs, head.startedUnixMs);
    EXPECT_EQ(read.key, head.key);

    // A seen message carries only the match id and the key.
    const WatchSeen seen { head.id, head.key };
    std::vector<uint8_t> seenBytes(kWatchMessageMax);
    // The signature room here keeps the zeros the vector started with; the parser does not check
    // them.
    seenBytes.resize(EncodeWatchSeen(seen, seenBytes.data()) + kWatchSignatureBytes);
    WatchSeen seenRead;
    ASSERT_TRUE(ParseWatchSeen(seenBytes.data(), seenBytes.size(), seenRead, error)) << error;
    EXPECT_EQ(seenRead.key, head.key);

    // Two bytes a frame, so these six bytes are three frames. Value 63 is accepted here, while 64
    // is refused in the next test.
    const uint8_t buttons[] = { 1, 2, 63, 0, 5, 9 };
    // The fields are id, first frame 100, three frames, last batch, the buttons and the end text.
    WatchBatch batch { head.id, 100, 3, true, buttons, "knock-out at frame 102" };
    bytes = SignedBatch(batch);
    WatchBatch batchRead;
    ASSERT_TRUE(ParseWatchBatch(bytes.data(), bytes.size(), batchRead, error)) << error;
    EXPECT_EQ(batchRead.firstFrame, 100u);
    EXPECT_EQ(batchRead.count, 3u);
    EXPECT_TRUE(batchRead.last);
    EXPECT_EQ(batchRead.endText, batch.endText);
    EXPECT_TRUE(std::equal(buttons, buttons + 6, batchRead.buttons));
    // Eight id bytes are written as sixteen lower-case hex digits.
    EXPECT_EQ(FormatWatchId(head.id), "01020304050607fe");
    WatchId id;
    EXPECT_TRUE(ParseWatchId("01020304050607fe", id));
    EXPECT_EQ(id, head.id);
    // Only lower-case hex of exactly sixteen digits is read back: "FE" and a four-digit id are
    // both refused.
    EXPECT_FALSE(ParseWatchId("01020304050607FE", id));
    EXPECT_FALSE(ParseWatchId("0102", id));
    // A subject is "tarn.watch.", then the room, the id in hex and the part, joined by dots.
    EXPECT_EQ(WatchSubject("K7QF", head.id, "head"), "tarn.watch.K7QF.01020304050607fe.head");
}

TEST(WatchWire, BrokenMessagesAreRefusedWithAReason)
{
    // All zeros, and long enough for the largest batch at two bytes a frame.
    const uint8_t buttons[2 * kWatchBatchFramesMax] = {};
    // The base for the broken cases is a valid batch of two frames starting at frame 0.
    const WatchBatch good { {}, 0, 2, false, buttons, "" };
    const std::vector<uint8_t> base = SignedBatch(good);
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        const char *reason;
    };
    // Copies the good batch with a single byte changed, so each case breaks exactly one thing.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = base;
        b[at] = value;
        return b;
    };
    // One message is a byte short and one has an extra zero byte, so the length check is tested
    // from both sides.
    std::vector<uint8_t> cut = base, longer = base;
    cut.resize(base.size() - 1);
    longer.resize(base.size() + 1);
    const uint8_t impossible[] = { 64, 0 };
    // As the expected reasons show, byte 18 is the flags and byte 17 is part of the frame count.
    // The "past the end" batch starts at kWatchFramesMax - 1 and has two frames, so it reaches one
    // frame past the limit.
    const Case cases[] = {
        { "wrong magic", with(0, 'X'), "not a batch" },
        { "cut short", cut, "cut short" },
        { "a byte too many", longer, "bytes after its end" },
        { "unknown flag", with(18, 2), "flags" },
        { "buttons no fighter has", SignedBatch({ {}, 5, 1, false, impossible, "" }),
            "buttons no fighter has (frame 5)" },
        { "empty and not last", SignedBatch({ {}, 0, 0, false, buttons, "" }), "empty batch" },
        { "past the end", SignedBatch({ {}, kWatchFramesMax - 1, 2, false, buttons, "" }), "past any match's end" },
        { "too many frames", with(17, 0xff), "more than any" },
        { "nothing at all", {}, "not a batch" },
    };
    // The reason only has to appear somewhere in the error, so longer wording still passes.
    for (const Case &c : cases) {
        WatchBatch batch;
        std::string error;
        EXPECT_FALSE(ParseWatchBatch(c.bytes.data(), c.bytes.size(), batch, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }

    WatchHead head = SomeHead();
    std::string error;
    WatchHead read;
    // SomeHead has 3 rounds and parses; changing it to 4 is enough to get it refused.
    head.rounds = 4;
    std::vector<uint8_t> bytes = Signed(EncodeWatchHead, head);
    EXPECT_FALSE(ParseWatchHead(bytes.data(), bytes.size(), read, error));
    EXPECT_EQ(error, "a match head with 4 rounds");
    head = SomeHead();
    head.version = "0.1\n";
    bytes = Signed(EncodeWatchHead, head);
    EXPECT_FALSE(ParseWatchHead(bytes.data(), bytes.size(), read, error));
    EXPECT_EQ(error, "a match head whose version is not a version");
    // One byte over the largest size. It starts with the head's magic, so the length is what gets
    // it refused, not the kind.
    std::vector<uint8_t> huge(kWatchMessageMax + 1, 0);
    std::copy_n("TWH1", 4, huge.begin());
    EXPECT_FALSE(ParseWatchHead(huge.data(), huge.size(), read, error));
    EXPECT_EQ(error, "a match head longer than any the game sends");
}

} // namespace
} // namespace tarn

namespace tarn {
namespace {

TEST(WatchInbox, CarriesMessagesInOrderUntilFullAndEndsOnceEmptied)
{
    // The ring holds at most two messages.
    WatchInbox inbox(2);
    const uint8_t a[] = { 1, 2, 3 }, b[] = { 4 };
    std::vector<uint8_t> tooLong(kWatchMessageMax + 1, 7);
    EXPECT_TRUE(inbox.Offer(a, sizeof a));
    // An oversized message is still accepted and takes a slot; what it becomes is shown by the
    // Take further down.
    EXPECT_TRUE(inbox.Offer(tooLong.data(), tooLong.size()));
    EXPECT_FALSE(inbox.Offer(b, sizeof b)); // full: the source offers it again later
    // Closing keeps the messages already queued.
    inbox.Close("the lobby went away");
    std::string reason;
    EXPECT_FALSE(inbox.Ended(reason)); // what came before the close is still read
    std::vector<uint8_t> out(kWatchMessageMax);
    size_t size = 0;
    ASSERT_TRUE(inbox.Take(out.data(), size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(out[2], 3);
    ASSERT_TRUE(inbox.Take(out.data(), size));
    EXPECT_EQ(size, 0u); // longer than any message: taken as an empty one, which no reader accepts
    // Both messages have been taken, so the ring is empty.
    EXPECT_FALSE(inbox.Take(out.data(), size));
    // The inbox only counts as ended once it is both closed and empty.
    EXPECT_TRUE(inbox.Ended(reason));
    EXPECT_EQ(reason, "the lobby went away");
    // After the close, nothing more is accepted.
    EXPECT_FALSE(inbox.Offer(b, sizeof b));
}

} // namespace
} // namespace tarn
