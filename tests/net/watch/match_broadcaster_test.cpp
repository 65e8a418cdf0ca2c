// match_broadcaster_test.cpp -- the broadcaster against the real lobby where it matters that the
// match never waits: a head under a match's id that another head holds is refused and the first
// stands, and a lobby that is absent or silent only stops the broadcast, with one line
#include "net/watch/match_broadcaster.h"

#include "net/watch/watch_follower.h"
#include "watch_lobby_fixture.h"

#include <algorithm>

namespace tarn {
namespace {

using MatchBroadcasterTest = WatchLobbyTest;

void PlayFrames(MatchBroadcaster &broadcaster, uint32_t from, uint32_t count)
{
    for (uint32_t frame = from; frame < from + count; ++frame) {
        const uint8_t buttons[2] = { 4, 8 };
        broadcaster.Frame(frame, buttons);
    }
}

TEST_F(MatchBroadcasterTest, TheFirstHeadAndSeenUnderAnIdStand)
{
    const std::string room = FreshRoom();
    const WatchSigner signer = FreshSigner();
    {
        MatchBroadcaster host, joiner;
        host.Start(lobby, room, signer, SomeHead("first"), true);
        joiner.Start(lobby, room, signer, SomeHead(), false);
        host.Finish("first ended", 20000);
        joiner.Finish("", 20000);
        ASSERT_EQ(host.Trouble(), "");
        ASSERT_EQ(joiner.Trouble(), "");
    }
    // A second joiner's record would be the same bytes as the first (it holds nothing but the id
    // and the key), and is taken for a repeat of it; a second head differs.
    MatchBroadcaster again;
    again.Start(lobby, room, signer, SomeHead("second"), true);
    PlayFrames(again, 0, 10);
    again.Finish("second ended", 20000);
    EXPECT_NE(again.Trouble().find("already holds a match under this one's id"), std::string::npos) << again.Trouble();

    WatchFollower follower;
    std::string error;
    ASSERT_TRUE(follower.Find(lobby, room, error)) << error;
    EXPECT_EQ(follower.Match().head.version, "first");
    WatchInbox inbox;
    follower.Follow(inbox);
    std::string reason;
    const std::vector<Bytes> messages = Collect(inbox, reason);
    EXPECT_EQ(reason, "");
    ASSERT_EQ(messages.size(), 3u) << "the head, the seen record and the last batch, nothing of the second";
    EXPECT_TRUE(std::find(messages.begin(), messages.end(), SignedHead(signer, SomeHead("first"))) != messages.end());
    EXPECT_EQ(messages.back(), SignedBatch(signer, [&] {
        WatchBatch end;
        end.id = signer.id;
        end.last = true;
        end.endText = "first ended";
        return end;
    }()));
}

TEST_F(MatchBroadcasterTest, AnAbsentLobbyStopsTheBroadcastNotTheMatch)
{
    const std::string nowhere = AbsentLobby();
    MatchBroadcaster broadcaster;
    broadcaster.Start(nowhere, FreshRoom(), FreshSigner(), SomeHead(), true);
    PlayFrames(broadcaster, 0, 100);
    broadcaster.Finish("over", 20000);
    const std::string trouble = broadcaster.Trouble();
    EXPECT_EQ(trouble.rfind("watching: the lobby at " + nowhere + " cannot be reached: ", 0), 0u) << trouble;
    EXPECT_EQ(trouble.find('\n'), std::string::npos);
}

// A lobby that never answers holds the broadcaster's thread in its connection; the game goes on
// until the ring is full, then the broadcast stops, and the match's end does not wait for it.
TEST_F(MatchBroadcasterTest, ALobbyThatNeverAnswersOverflowsTheRingAndStopsTheBroadcast)
{
    SilentLobby silent;
    MatchBroadcaster broadcaster(8);
    broadcaster.Start(silent.Url(), FreshRoom(), FreshSigner(), SomeHead(), true);
    PlayFrames(broadcaster, 0, 8);
    EXPECT_EQ(broadcaster.Trouble(), "") << "eight frames fit";
    PlayFrames(broadcaster, 8, 100);
    EXPECT_EQ(broadcaster.Trouble(),
        "watching: the lobby at " + silent.Url() + " fell 8 frames behind the match; the broadcast stopped");
    broadcaster.Finish("over", 0);
}

} // namespace
} // namespace tarn
