// lobby_relay_pipe_test.cpp -- two relay pipes through a real lobby server (TARN_TEST_LOBBY names
// it): datagrams both ways, a secure link over them, and what the pipe and the link drop
#include "net/lobby/lobby_relay_pipe.h"

#include "net/lobby/lobby_message.h"
#include "net/lobby/room_code.h"
#include "net/secure_link.h"

#include <nats/nats.h>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tarn {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr auto kPatience = std::chrono::seconds(10);

// A loopback URL where nothing listens: a port the system handed out and took back.
std::string AbsentLobby()
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(s, reinterpret_cast<sockaddr *>(&address), length);
    getsockname(s, reinterpret_cast<sockaddr *>(&address), &length);
    close(s);
    return "nats://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

Bytes Pattern(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed * 31 + i);
    return bytes;
}

class LobbyRelayPipeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *url = std::getenv("TARN_TEST_LOBBY");
        if (!url || !*url)
            GTEST_SKIP() << "TARN_TEST_LOBBY names no lobby server";
        lobby = url;
        NewMeeting();
    }
    // A meeting of this run's own, so that runs never hear each other.
    void NewMeeting()
    {
        std::random_device device;
        meeting = MakeRoomCode(uint64_t { device() } << 32 | device()).publicPart + " ";
        for (size_t i = 0; i < kClaimTokenLength; ++i)
            meeting += kRoomAlphabet[device() % kRoomAlphabet.size()];
    }
    void TearDown() override
    {
        if (raw)
            natsConnection_Destroy(raw);
    }

    void OpenBoth()
    {
        std::string error;
        ASSERT_TRUE(host.Open(lobby, meeting, true, error)) << error;
        ASSERT_TRUE(joiner.Open(lobby, meeting, false, error)) << error;
    }

    // Publishes `bytes` on the host's subject from a third connection, as anyone on the lobby could,
    // and waits until the server has them.
    void PublishToHost(const Bytes &bytes)
    {
        if (!raw) {
            ASSERT_EQ(natsConnection_ConnectTo(&raw, lobby.c_str()), NATS_OK);
        }
        std::string subject = "tarn.relay." + meeting + ".host";
        std::replace(subject.begin(), subject.end(), ' ', '.');
        ASSERT_EQ(natsConnection_Publish(raw, subject.c_str(), bytes.data(), static_cast<int>(bytes.size())), NATS_OK);
        ASSERT_EQ(natsConnection_FlushTimeout(raw, 4000), NATS_OK);
    }

    std::string lobby, meeting;
    LobbyRelayPipe host, joiner;
    natsConnection *raw = nullptr;
};

// Sends every datagram from `from` and expects `to` to get each once, in any order.
void ExpectCarried(LobbyRelayPipe &from, LobbyRelayPipe &to, const std::vector<Bytes> &sent)
{
    for (const Bytes &datagram : sent)
        from.SendDatagram(datagram.data(), datagram.size());
    std::vector<Bytes> missing = sent;
    for (const auto until = Clock::now() + kPatience; !missing.empty() && Clock::now() < until;) {
        to.WaitDatagram(50);
        Bytes buffer(kMaxRelayDatagram + 1);
        size_t size = 0;
        while (to.ReceiveDatagram(buffer.data(), buffer.size(), size)) {
            const auto found = std::find(missing.begin(), missing.end(), Bytes(buffer.begin(), buffer.begin() + size));
            ASSERT_NE(found, missing.end()) << "a datagram of " << size << " bytes that was not sent, or twice";
            missing.erase(found);
        }
    }
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << sent.size() << " datagrams did not arrive";
}

TEST_F(LobbyRelayPipeTest, CarriesDatagramsBothWays)
{
    OpenBoth();
    ExpectCarried(host, joiner, { Pattern(1, 1), Pattern(40, 2), Pattern(kMaxRelayDatagram, 3) });
    ExpectCarried(joiner, host, { Pattern(1, 4), Pattern(kMaxDatagramBytes, 5), Pattern(7, 6) });
    EXPECT_EQ(host.Dropped() + joiner.Dropped(), 0u);
    EXPECT_EQ(host.Trouble() + joiner.Trouble(), "");
}

// A datagram longer than any of the link's is dropped and counted, as is the newest one that finds
// every slot full; the older ones wait in the order they came.
TEST_F(LobbyRelayPipeTest, DropsOversizeDatagramsAndTheNewestWhenFull)
{
    OpenBoth();
    PublishToHost(Pattern(kMaxRelayDatagram + 1, 0));
    const size_t overflow = 5;
    for (size_t i = 0; i < kRelayReceiveSlots + overflow; ++i)
        PublishToHost(Pattern(20, static_cast<uint8_t>(i)));
    for (const auto until = Clock::now() + kPatience; host.Dropped() < overflow + 1 && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(host.Dropped(), overflow + 1);

    Bytes buffer(kMaxRelayDatagram);
    size_t size = 0, taken = 0;
    while (host.ReceiveDatagram(buffer.data(), buffer.size(), size)) {
        ASSERT_EQ(Bytes(buffer.begin(), buffer.begin() + size), Pattern(20, static_cast<uint8_t>(taken))) << taken;
        ++taken;
    }
    EXPECT_EQ(taken, kRelayReceiveSlots);
}

// Drives both greetings, each side in turn, until neither waits (bounded by the links' own wait).
void Greet(SecureLink &a, SecureLink &b, ConnectProgress &pa, ConnectProgress &pb, std::string &errors)
{
    std::string ea, eb;
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    pa = pb = ConnectProgress::Waiting;
    while (pa == ConnectProgress::Waiting || pb == ConnectProgress::Waiting) {
        // A side that is done receives, as a game does, and so answers the other side's pings.
        if (pa == ConnectProgress::Waiting)
            pa = a.AwaitProof(5000, 5, ea);
        else
            a.Receive(buffer, sizeof buffer, size);
        if (pb == ConnectProgress::Waiting)
            pb = b.AwaitProof(5000, 5, eb);
        else
            b.Receive(buffer, sizeof buffer, size);
    }
    errors = ea + " / " + eb;
}

// Receives on `to` (serving `from` meanwhile) until `packet` arrives.
bool Delivered(SecureLink &from, SecureLink &to, const Bytes &packet)
{
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    for (const auto until = Clock::now() + kPatience; Clock::now() < until;) {
        from.Receive(buffer, sizeof buffer, size);
        to.Wait(10);
        if (to.Receive(buffer, sizeof buffer, size) && Bytes(buffer, buffer + size) == packet)
            return true;
    }
    return false;
}

TEST_F(LobbyRelayPipeTest, SecureLinkProvesTheRightSecretAndRefusesAWrongOne)
{
    struct Case {
        const char *joinerSecret;
        ConnectProgress expected;
    };
    for (const Case &c : { Case { "2MX", ConnectProgress::Done }, Case { "2MY", ConnectProgress::Failed } }) {
        SCOPED_TRACE(c.joinerSecret);
        NewMeeting();
        OpenBoth();
        SecureLink hostLink(host, true, "2MX", meeting);
        SecureLink joinerLink(joiner, false, c.joinerSecret, meeting);
        ConnectProgress hostProgress, joinerProgress;
        std::string errors;
        Greet(hostLink, joinerLink, hostProgress, joinerProgress, errors);
        EXPECT_EQ(hostProgress, c.expected) << errors;
        EXPECT_EQ(joinerProgress, c.expected) << errors;
        if (c.expected == ConnectProgress::Done) {
            const Bytes packet = Pattern(40, 9);
            hostLink.Send(packet.data(), packet.size(), true);
            EXPECT_TRUE(Delivered(hostLink, joinerLink, packet));
        } else {
            EXPECT_EQ(hostLink.Failure(), ConnectFailure::Refused) << errors;
            EXPECT_EQ(joinerLink.Failure(), ConnectFailure::Refused) << errors;
        }
    }
}

// Anyone may publish on the host's subject: what is not sealed by the joiner is counted as forged,
// and the link carries on.
TEST_F(LobbyRelayPipeTest, SecureLinkDropsJunkPublishedByAThirdParty)
{
    OpenBoth();
    SecureLink hostLink(host, true, "2MX", meeting);
    SecureLink joinerLink(joiner, false, "2MX", meeting);
    ConnectProgress hostProgress, joinerProgress;
    std::string errors;
    Greet(hostLink, joinerLink, hostProgress, joinerProgress, errors);
    ASSERT_EQ(hostProgress, ConnectProgress::Done) << errors;
    ASSERT_EQ(joinerProgress, ConnectProgress::Done) << errors;

    // A sealed kind with a made-up tag, and one too short for any sealed datagram.
    Bytes forged = Pattern(kSealedMinBytes + 20, 7);
    forged[0] = static_cast<uint8_t>(WireKind::Unreliable);
    const Bytes junk[] = { forged, Bytes { static_cast<uint8_t>(WireKind::Reliable), 1, 2 } };
    for (const Bytes &bytes : junk)
        PublishToHost(bytes);
    const Bytes packet = Pattern(30, 3);
    joinerLink.Send(packet.data(), packet.size(), true);
    EXPECT_TRUE(Delivered(joinerLink, hostLink, packet));
    EXPECT_EQ(hostLink.Forged(), std::size(junk));
    EXPECT_FALSE(hostLink.Closed());
}

// A lobby of this test's own, stopped while the pipes are open: they go quiet, without a hang, and
// say why in one line.
TEST(LobbyRelayPipeVanishing, ALobbyThatGoesAwayLeavesAQuietPipeAndALine)
{
    const std::string script = TARN_LOBBY_SCRIPT;
    const std::string dir = std::string(TARN_BINARY_DIR) + "/tests/net/relay-vanishing-lobby";
    const std::string where = " --dir " + dir + " --nats-port 4314 --ws-port 4315 --turn-port 3610 >/dev/null";
    ASSERT_EQ(std::system((script + " restart" + where).c_str()), 0);
    struct Stopper {
        std::string command;
        ~Stopper() { [[maybe_unused]] const int ignored = std::system(command.c_str()); }
    } stopper { script + " stop --dir " + dir };
    const std::string own = "nats://127.0.0.1:4314";

    LobbyRelayPipe host, joiner;
    std::string error;
    ASSERT_TRUE(host.Open(own, "K7QF ABCDEFGH", true, error)) << error;
    ASSERT_TRUE(joiner.Open(own, "K7QF ABCDEFGH", false, error)) << error;
    ExpectCarried(joiner, host, { Pattern(40, 1) });

    ASSERT_EQ(std::system(stopper.command.c_str()), 0);
    for (const auto until = Clock::now() + kPatience; host.Trouble().empty() && Clock::now() < until;)
        host.WaitDatagram(20);
    const Bytes packet = Pattern(40, 2);
    joiner.SendDatagram(packet.data(), packet.size());
    host.WaitDatagram(20);
    uint8_t buffer[kMaxRelayDatagram];
    size_t size = 0;
    EXPECT_FALSE(host.ReceiveDatagram(buffer, sizeof buffer, size));
    for (const LobbyRelayPipe *pipe : { &host, &joiner }) {
        const std::string trouble = pipe->Trouble();
        EXPECT_EQ(trouble.rfind("relay: the lobby at " + own + " went away: ", 0), 0u) << trouble;
        EXPECT_EQ(trouble.find('\n'), std::string::npos);
    }
}

// The lines Open gives before it ever reaches a lobby, and where none listens.
TEST(LobbyRelayPipeOpen, RefusesBadMeetingsAndAnAbsentLobby)
{
    const std::string absent = AbsentLobby();
    struct Case {
        std::string meeting;
        std::string start; // of the one-line error
    };
    const Case cases[] = {
        { "", "the relay cannot use the meeting ''" },
        { "K7QF", "the relay cannot use the meeting" },
        { "K7QF ABCDEFGH extra", "the relay cannot use the meeting" },
        { "k7qf ABCDEFGH", "the relay cannot use the meeting" }, // lower case is not a subject's
        { "K7QF ABCD.FGH", "the relay cannot use the meeting" },
        { "K7QF ABCD*FGH", "the relay cannot use the meeting" },
        { "K7Q> ABCDEFGH", "the relay cannot use the meeting" },
        { "K7QF ABCDEFG", "the relay cannot use the meeting" },
        { "K7QF ABCDEFGH", "the lobby at " + absent + " is unreachable: " },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.meeting);
        LobbyRelayPipe pipe;
        std::string error;
        EXPECT_FALSE(pipe.Open(absent, c.meeting, true, error));
        EXPECT_EQ(error.rfind(c.start, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
        EXPECT_EQ(pipe.Trouble(), "");
    }
}

} // namespace
} // namespace tarn
