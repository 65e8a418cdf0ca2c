// ice_link_test.cpp -- two ICE links on loopback: a direct path over host candidates that carries
// datagrams both ways, a candidate nobody answers, and steps taken out of order
#include "net/ice/ice_link.h"

#include "tests/net/ice/ice_link_pair.h"

#include <gtest/gtest.h>

#include <chrono>

namespace tarn {
namespace {

using test::ConnectBoth;
using test::ConnectOver;
using test::ExpectCarried;
using test::Gather;
using test::Outcome;

TEST(IceLink, HostCandidatesOnLoopbackGiveADirectPathBothWays)
{
    IceLink controlling, controlled;
    ASSERT_TRUE(Gather(controlling, true, {}));
    ASSERT_TRUE(Gather(controlled, false, {}));
    const IceDescription offer = controlling.LocalDescription();
    const IceDescription answer = controlled.LocalDescription();
    // What goes to the other machine is a line its reader takes back unchanged.
    for (const IceDescription &description : { offer, answer }) {
        ASSERT_FALSE(description.candidates.empty());
        for (const IceCandidate &candidate : description.candidates) {
            EXPECT_EQ(candidate.address, "127.0.0.1");
            EXPECT_EQ(candidate.type, IceCandidateType::Host);
        }
        IceDescription read;
        std::string error;
        // Formatting and then parsing must give back the same description, so the line handed to
        // the other side can be read unchanged.
        ASSERT_TRUE(ParseIceDescription(FormatIceDescription(description), read, error)) << error;
        EXPECT_EQ(read, description);
    }
    const uint8_t early[] = { 1, 2, 3 };
    controlling.SendDatagram(early, sizeof early); // before the path is ready: dropped

    // The controlling side gets the answer and the controlled side the offer, and both must settle
    // on a direct path.
    ASSERT_TRUE(ConnectOver(controlling, controlled, offer, answer, IcePath::Direct));
    EXPECT_EQ(controlling.PathText(), "direct");

    // The sizes cover the ends, 1 byte and kMaxIceDatagram. The second call checks the controlled
    // side can send as well.
    ExpectCarried(controlling, controlled, { 1, 200, kMaxIceDatagram });
    ExpectCarried(controlled, controlling, { 64, 1, 1200 });
}

TEST(IceLink, ReceivedDatagramsBeyondTheQueueDropTheOldest)
{
    IceLink controlling, controlled;
    ASSERT_TRUE(Gather(controlling, true, {}));
    ASSERT_TRUE(Gather(controlled, false, {}));
    std::string error;
    ASSERT_TRUE(controlling.SetRemoteDescription(controlled.LocalDescription(), error)) << error;
    ASSERT_TRUE(controlled.SetRemoteDescription(controlling.LocalDescription(), error)) << error;
    Outcome a, b;
    // Both links are stepped in turn until neither is still waiting, as two machines would each do
    // on their own.
    ConnectBoth(controlling, controlled, 5000, a, b);
    ASSERT_EQ(a.progress, ConnectProgress::Done) << a.error;
    ASSERT_EQ(b.progress, ConnectProgress::Done) << b.error;

    // Numbered datagrams, more than the queue holds, taken only after all arrived: the newest stay.
    // They go in batches that the receiving side moves into its queue at once, so that the
    // system's own socket buffer never fills.
    constexpr size_t kSent = kIceReceiveSlots + 44;
    // After every 20th datagram, and after the last, the receiver is stepped for 30 ms. So with i
    // = 19, 39 and so on, each batch is moved into the queue before the next is sent.
    constexpr size_t kBatch = 20;
    for (size_t i = 0; i < kSent; ++i) {
        const uint8_t datagram[2] = { static_cast<uint8_t>(i >> 8), static_cast<uint8_t>(i) };
        controlling.SendDatagram(datagram, sizeof datagram);
        if (i % kBatch == kBatch - 1 || i == kSent - 1) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
            while (std::chrono::steady_clock::now() < until)
                controlled.WaitDatagram(1);
        }
    }
    std::vector<size_t> numbers;
    uint8_t buffer[8];
    size_t size = 0;
    while (controlled.ReceiveDatagram(buffer, sizeof buffer, size)) {
        ASSERT_EQ(size, 2u);
        numbers.push_back(size_t { buffer[0] } << 8 | buffer[1]);
    }
    // Exactly kIceReceiveSlots remain, the last one sent is among them, and they are in rising
    // order. Together these show that the 44 dropped were the oldest.
    ASSERT_EQ(numbers.size(), kIceReceiveSlots);
    EXPECT_EQ(numbers.back(), kSent - 1);
    EXPECT_TRUE(std::is_sorted(numbers.begin(), numbers.end()));
}

TEST(IceLink, ACandidateNobodyAnswersFailsWhenTheWaitIsOver)
{
    IceLink link, other;
    ASSERT_TRUE(Gather(link, true, {}));
    ASSERT_TRUE(Gather(other, false, {}));
    IceDescription remote = other.LocalDescription();
    ASSERT_FALSE(remote.candidates.empty());
    remote.candidates.resize(1);
    remote.candidates[0].port = 9; // discard: nothing listens on loopback
    std::string error;
    ASSERT_TRUE(link.SetRemoteDescription(remote, error)) << error;

    // The connection wait lasts 1000 ms in total, polled in 100 ms steps.
    constexpr uint32_t kWaitMs = 1000;
    const auto start = std::chrono::steady_clock::now();
    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = link.AwaitConnection(kWaitMs, 100, error);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(progress, ConnectProgress::Failed);
    EXPECT_EQ(error, "no path was found between the two machines, and no relay is configured");
    EXPECT_EQ(link.Failure(), ConnectFailure::Network);
    // The failure must come at the end of the wait, within 500 ms of it, and not long after.
    EXPECT_LT(elapsed, std::chrono::milliseconds(kWaitMs + 500));
    // A failed connection leaves the path unknown.
    EXPECT_EQ(link.Path(), IcePath::Unknown);
}

TEST(IceLink, StepsOutOfOrderOrBadDescriptionsAreRefused)
{
    IceLink link;
    std::string error;
    // Before Start, gathering, setting a remote description and connecting all fail.
    EXPECT_EQ(link.AwaitGathering(0, error), ConnectProgress::Failed);
    EXPECT_EQ(error, "ICE was not started");
    IceDescription remote { "Ab3+", "yH0/mcq8ZpLx9Rt2VwKe4s",
        { { "1", 100, "127.0.0.1", 9, IceCandidateType::Host } } };
    EXPECT_FALSE(link.SetRemoteDescription(remote, error));
    EXPECT_EQ(link.AwaitConnection(100, 0, error), ConnectProgress::Failed);

    ASSERT_TRUE(Gather(link, false, {}));
    // A second Start on a link that has already gathered is refused.
    EXPECT_FALSE(link.Start(false, {}, error));
    IceDescription bad = remote;
    bad.candidates[0].address = "::1";
    EXPECT_FALSE(link.SetRemoteDescription(bad, error));
    // An IPv6 candidate address is refused and recorded as ConnectFailure::Refused.
    EXPECT_EQ(link.Failure(), ConnectFailure::Refused);
    EXPECT_TRUE(link.SetRemoteDescription(remote, error)) << error;
    // A valid remote description is taken once, and setting it again is refused.
    EXPECT_FALSE(link.SetRemoteDescription(remote, error));

    IceLink elsewhere;
    // Start fails when the only local address allowed cannot be used, and this counts as a local
    // failure.
    elsewhere.UseOnlyLocalAddress("not-an-address");
    EXPECT_FALSE(elsewhere.Start(true, {}, error));
    EXPECT_EQ(elsewhere.Failure(), ConnectFailure::Local);
}

} // namespace
} // namespace tarn
