// watch_follower_test.cpp -- viewers of a match published to the real lobby: a live viewer and a late
// one get the same messages, exactly what the players sent; lists show each match's progress and
// leave out heads that are not what they claim; a viewer of a match that never ends stops when
// asked, whatever forged end was published under the match's subjects; and the stream takes
// messages up to the longest the game sends and lets no player delete it
#include "net/watch/watch_follower.h"

#include "net/watch/match_broadcaster.h"
#include "watch_lobby_fixture.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tarn {
namespace {

class WatchFollowerTest : public WatchLobbyTest {
protected:
    // Find, tried until the broadcaster's thread has published the head (bounded).
    void FindWhenPublished(WatchFollower &follower, const std::string &code)
    {
        std::string error;
        for (int tries = 0; tries < 200; ++tries) {
            if (follower.Find(lobby, code, error))
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        FAIL() << error;
    }
};

uint8_t ButtonsOf(uint32_t frame, int fighter)
{
    return static_cast<uint8_t>((frame * (fighter ? 7 : 3) + fighter) % 64);
}

TEST_F(WatchFollowerTest, LiveAndLateViewersGetExactlyWhatThePlayersSent)
{
    const std::string room = FreshRoom();
    const WatchSigner signer = FreshSigner();
    const WatchHead head = SomeHead();
    // More frames than one batch holds, so that the match goes out in several.
    constexpr uint32_t kFrames = kWatchBatchFramesMax + 150;
    const std::string end = "fighter 1 wins by knock-out";

    MatchBroadcaster host, joiner;
    host.Start(lobby, room, signer, head, true);
    joiner.Start(lobby, room, signer, head, false);
    WatchFollower live;
    FindWhenPublished(live, room + "-2MX");
    ASSERT_EQ(live.Match().publicPart, room);
    EXPECT_EQ(live.Match().head.key, signer.publicKey);
    WatchInbox liveInbox;
    live.Follow(liveInbox);

    for (uint32_t frame = 0; frame < kFrames; ++frame) {
        const uint8_t buttons[2] = { ButtonsOf(frame, 0), ButtonsOf(frame, 1) };
        host.Frame(frame, buttons);
        joiner.Frame(frame, buttons);
    }
    host.Finish(end, 20000);
    joiner.Finish("", 20000);
    EXPECT_EQ(host.Trouble(), "");
    EXPECT_EQ(joiner.Trouble(), "");

    std::string reason;
    const std::vector<Bytes> messages = Collect(liveInbox, reason);
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(liveInbox.CaughtUp());

    // The head once, before the batches, which carry every frame once, in order, to the last,
    // which ends the messages; the joiner's record once, anywhere (the two players publish at once).
    Bytes seen(kWatchMessageMax);
    seen.resize(
        SignWatchMessage(signer, seen.data(), EncodeWatchSeen(WatchSeen { signer.id, signer.publicKey }, seen.data())));
    size_t heads = 0, seenCount = 0;
    uint32_t nextFrame = 0;
    bool ended = false;
    for (const Bytes &message : messages) {
        ASSERT_GE(message.size(), kWatchSignatureBytes);
        EXPECT_TRUE(CheckWatchSignature(signer.publicKey, message.data(), message.size() - kWatchSignatureBytes,
            message.data() + message.size() - kWatchSignatureBytes));
        if (message == seen) {
            ++seenCount;
            continue;
        }
        if (message == SignedHead(signer, head)) {
            EXPECT_EQ(nextFrame, 0u) << "the head after a batch";
            ++heads;
            continue;
        }
        WatchBatch batch;
        std::string error;
        ASSERT_TRUE(ParseWatchBatch(message.data(), message.size(), batch, error)) << error;
        EXPECT_FALSE(ended) << "a batch after the last";
        ASSERT_EQ(batch.firstFrame, nextFrame);
        for (uint32_t k = 0; k < batch.count; ++k) {
            ASSERT_EQ(batch.buttons[2 * k], ButtonsOf(nextFrame + k, 0));
            ASSERT_EQ(batch.buttons[2 * k + 1], ButtonsOf(nextFrame + k, 1));
        }
        nextFrame += batch.count;
        ended = batch.last;
        if (batch.last) {
            EXPECT_EQ(batch.endText, end);
        }
    }
    EXPECT_EQ(heads, 1u);
    EXPECT_EQ(seenCount, 1u);
    EXPECT_EQ(nextFrame, kFrames);
    EXPECT_TRUE(ended);

    // After the end, a viewer who gives the public part alone (in lower case) gets the same.
    WatchFollower late;
    std::string lower = room;
    for (char &c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string error;
    ASSERT_TRUE(late.Find(lobby, lower, error)) << error;
    EXPECT_EQ(late.Match().frames, kFrames);
    EXPECT_TRUE(late.Match().ended);
    EXPECT_EQ(late.Match().endText, end);
    WatchInbox lateInbox(4);
    late.Follow(lateInbox);
    EXPECT_EQ(Collect(lateInbox, reason), messages) << "through an inbox of four slots";
    EXPECT_EQ(reason, "");
    EXPECT_TRUE(lateInbox.CaughtUp());
}

// A finished match, one still being played, and heads that are not what they claim: a forged
// signature, and a true head under another match's id.
TEST_F(WatchFollowerTest, ListsShowEachMatchsProgressNewestFirst)
{
    const std::string room = FreshRoom();
    const WatchSigner finished = FreshSigner(), playing = FreshSigner(), forger = FreshSigner(),
                      misplaced = FreshSigner();
    {
        MatchBroadcaster host;
        host.Start(lobby, room, finished, SomeHead(), true);
        for (uint32_t frame = 0; frame < 30; ++frame) {
            const uint8_t buttons[2] = { 1, 2 };
            host.Frame(frame, buttons);
        }
        host.Finish("time over", 20000);
        ASSERT_EQ(host.Trouble(), "");
    }
    ASSERT_EQ(Publish(WatchSubject(room, playing.id, "head"), SignedHead(playing, SomeHead())), NATS_OK);
    const uint8_t buttons[20] = {};
    WatchBatch batch;
    batch.id = playing.id;
    batch.count = 10;
    batch.buttons = buttons;
    ASSERT_EQ(Publish(WatchSubject(room, playing.id, "inputs"), SignedBatch(playing, batch)), NATS_OK);
    Bytes forged = SignedHead(forger, SomeHead());
    forged.back() ^= 1;
    ASSERT_EQ(Publish(WatchSubject(room, forger.id, "head"), forged), NATS_OK);
    ASSERT_EQ(Publish(WatchSubject(room, FreshSigner().id, "head"), SignedHead(misplaced, SomeHead())), NATS_OK);

    std::vector<WatchListing> listed;
    std::string error;
    ASSERT_TRUE(ListWatchedMatches(lobby, 100000, listed, error)) << error;
    std::vector<const WatchListing *> ours;
    for (const WatchListing &listing : listed)
        if (listing.publicPart == room)
            ours.push_back(&listing);
    ASSERT_EQ(ours.size(), 2u);
    EXPECT_EQ(ours[0]->head.id, playing.id);
    EXPECT_EQ(ours[0]->frames, 10u);
    EXPECT_FALSE(ours[0]->ended);
    EXPECT_EQ(ours[1]->head.id, finished.id);
    EXPECT_EQ(ours[1]->head.version, SomeHead().version);
    EXPECT_EQ(ours[1]->frames, 30u);
    EXPECT_TRUE(ours[1]->ended);
    EXPECT_EQ(ours[1]->endText, "time over");

    ASSERT_TRUE(ListWatchedMatches(lobby, 1, listed, error)) << error;
    EXPECT_EQ(listed.size(), 1u);
}

// Nothing but the match's own last batch ends a viewer's following: a forged one is carried (the
// game refuses it) and the viewer waits on, until it stops.
TEST_F(WatchFollowerTest, AViewerOfAMatchThatNeverEndsStopsWhenAsked)
{
    const std::string room = FreshRoom();
    const WatchSigner signer = FreshSigner(), forger = FreshSigner();
    ASSERT_EQ(Publish(WatchSubject(room, signer.id, "head"), SignedHead(signer, SomeHead())), NATS_OK);
    WatchFollower follower;
    std::string error;
    ASSERT_TRUE(follower.Find(lobby, room, error)) << error;
    EXPECT_EQ(follower.Match().frames, 0u);
    EXPECT_FALSE(follower.Match().ended);
    WatchInbox inbox;
    follower.Follow(inbox);

    WatchBatch end;
    end.id = signer.id;
    end.last = true;
    end.endText = "forged";
    ASSERT_EQ(Publish(WatchSubject(room, signer.id, "inputs"), SignedBatch(forger, end)), NATS_OK);
    std::string reason;
    const std::vector<Bytes> messages = Collect(inbox, reason, 2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1], SignedBatch(forger, end));
    EXPECT_TRUE(inbox.CaughtUp());

    follower.Stop();
    EXPECT_TRUE(Collect(inbox, reason).empty());
    EXPECT_EQ(reason, "");
}

TEST_F(WatchFollowerTest, AnAbsentLobbyOrUnknownRoomIsOneLine)
{
    std::string error;
    WatchFollower follower;
    EXPECT_FALSE(follower.Find(lobby, "K7QF-2M", error));
    EXPECT_NE(error.find("K7QF-2M"), std::string::npos) << error;

    const std::string room = FreshRoom();
    EXPECT_FALSE(follower.Find(lobby, room, error));
    EXPECT_EQ(error, "no match of room " + room + " is kept in the lobby");

    const std::string nowhere = AbsentLobby();
    EXPECT_FALSE(follower.Find(nowhere, room, error));
    EXPECT_EQ(error.rfind("the lobby at " + nowhere + " cannot be reached: ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
    std::vector<WatchListing> listed;
    EXPECT_FALSE(ListWatchedMatches(nowhere, 10, listed, error));
    EXPECT_EQ(error.rfind("the lobby at " + nowhere + " cannot be reached: ", 0), 0u) << error;

    WatchInbox inbox;
    follower.Follow(inbox);
    EXPECT_TRUE(inbox.Ended(error)) << "nothing found, nothing to follow";
}

// The stream's shipped limit is the longest message the game sends, and a player can neither
// delete nor purge the stream.
TEST_F(WatchFollowerTest, TheStreamTakesTheLongestMessageAndNoPlayerDeletesIt)
{
    const std::string room = FreshRoom();
    const WatchSigner signer = FreshSigner();
    uint8_t buttons[2 * kWatchBatchFramesMax] = {};
    WatchBatch longest;
    longest.id = signer.id;
    longest.count = kWatchBatchFramesMax;
    longest.buttons = buttons;
    longest.last = true;
    longest.endText.assign(kWatchEndTextMax, 'x');
    Bytes message = SignedBatch(signer, longest);
    ASSERT_EQ(message.size(), kWatchMessageMax);
    const std::string subject = WatchSubject(room, signer.id, "inputs");
    EXPECT_EQ(Publish(subject, message), NATS_OK);
    message.push_back(0);
    EXPECT_NE(Publish(subject, message), NATS_OK);

    // The server does not answer a call the player may not make, so a second is wait enough.
    jsOptions briefly;
    jsOptions_Init(&briefly);
    briefly.Wait = 1000;
    jsErrCode code = static_cast<jsErrCode>(0);
    EXPECT_NE(js_PurgeStream(rawStream.get(), kWatchStream, &briefly, &code), NATS_OK);
    EXPECT_NE(js_DeleteStream(rawStream.get(), kWatchStream, &briefly, &code), NATS_OK);
    natsMsg *kept = nullptr;
    EXPECT_EQ(js_GetLastMsg(&kept, rawStream.get(), kWatchStream, subject.c_str(), nullptr, &code), NATS_OK)
        << "the message is still there";
    natsMsg_Destroy(kept);
}

// A lobby of this test's own, stopped in the middle of a match: the players' match goes on and ends
// without waiting, the broadcast stops with one line, and the viewer is told the lobby went away.
TEST_F(WatchFollowerTest, ALobbyThatVanishesEndsOnlyTheWatching)
{
    const std::string script = TARN_LOBBY_SCRIPT;
    const std::string dir = std::string(TARN_BINARY_DIR) + "/tests/net/watch-vanishing-lobby";
    const std::string where = " --dir " + dir + " --nats-port 4312 --ws-port 4313 --turn-port 3560 >/dev/null";
    ASSERT_EQ(std::system((script + " restart" + where).c_str()), 0);
    struct Stopper {
        std::string command;
        ~Stopper() { [[maybe_unused]] const int ignored = std::system(command.c_str()); }
    } stopper { script + " stop --dir " + dir };
    const std::string own = "nats://127.0.0.1:4312";

    const std::string room = FreshRoom();
    const WatchSigner signer = FreshSigner();
    MatchBroadcaster host;
    host.Start(own, room, signer, SomeHead(), true);
    uint32_t frame = 0;
    const auto play = [&](uint32_t count) {
        for (const uint32_t end = frame + count; frame < end; ++frame) {
            const uint8_t buttons[2] = { 1, 1 };
            host.Frame(frame, buttons);
        }
    };
    WatchFollower follower;
    std::string error;
    for (int tries = 0; tries < 200 && !follower.Find(own, room, error); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(follower.Match().publicPart, room) << error;
    WatchInbox inbox;
    follower.Follow(inbox);
    play(30);
    std::string reason;
    ASSERT_EQ(Collect(inbox, reason, 2).size(), 2u) << "the head and a first batch";

    ASSERT_EQ(std::system(stopper.command.c_str()), 0);
    play(3000);
    host.Finish("over", 20000);
    EXPECT_EQ(host.Trouble().rfind("watching: the lobby at " + own + " went away: ", 0), 0u) << host.Trouble();
    Collect(inbox, reason);
    EXPECT_EQ(reason.rfind("watching: the lobby at " + own + " went away: ", 0), 0u) << reason;
    EXPECT_EQ(reason.find('\n'), std::string::npos);
}

} // namespace
} // namespace tarn
