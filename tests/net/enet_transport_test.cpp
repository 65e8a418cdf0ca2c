// enet_transport_test.cpp -- the ENet connection on loopback: the handshake's refusals, and the
// one peer it listens to
#include "net/enet_transport.h"
#include "net/greeting.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace tarn {
namespace {

HelloMessage Hello(const char *version, uint64_t data)
{
    HelloMessage hello;
    std::strcpy(hello.version, version);
    hello.dataChecksum = data;
    hello.startFrame = 90;
    return hello;
}

// The two games' greeting over `transport`, waited for to its end.
bool Handshake(Transport &transport, const HelloMessage &mine, HelloMessage &theirs, std::string &error)
{
    Greeting greeting;
    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = greeting.Await(transport, mine, theirs, 5000, 5000, error);
    return progress == ConnectProgress::Done;
}

struct Outcome {
    bool connected = false, agreed = false;
    std::string error;
    HelloMessage theirs;
};

// A host on `port` and a joiner meet and greet with the given greetings; both outcomes.
void Meet(uint16_t port, const HelloMessage &hostHello, const HelloMessage &joinerHello, Outcome &host, Outcome &joiner)
{
    EnetTransport hostSide, joinerSide;
    std::thread hostThread([&] {
        host.connected = hostSide.Host(port, "127.0.0.1", 5000, host.error);
        if (host.connected)
            host.agreed = Handshake(hostSide, hostHello, host.theirs, host.error);
        hostSide.Disconnect(200);
    });
    joiner.connected = joinerSide.Join("127.0.0.1", port, 5000, joiner.error);
    if (joiner.connected)
        joiner.agreed = Handshake(joinerSide, joinerHello, joiner.theirs, joiner.error);
    joinerSide.Disconnect(200);
    hostThread.join();
}

TEST(EnetTransport, TheHandshakeAgreesOnlyOnTheSameVersionAndData)
{
    const struct {
        const char *what;
        HelloMessage host, joiner;
        const char *message;
    } cases[] = {
        { "the same", Hello("0.1.0", 7), Hello("0.1.0", 7), "" },
        { "versions differ", Hello("0.1.0", 7), Hello("0.2.0", 7), "both need the same version" },
        { "data differ", Hello("0.1.0", 7), Hello("0.1.0", 8), "both need the same game data" },
    };
    uint16_t port = 27810;
    for (const auto &c : cases) {
        Outcome host, joiner;
        Meet(port++, c.host, c.joiner, host, joiner);
        ASSERT_TRUE(host.connected && joiner.connected) << c.what << ": " << host.error << joiner.error;
        const bool same = *c.message == '\0';
        EXPECT_EQ(host.agreed, same) << c.what;
        EXPECT_EQ(joiner.agreed, same) << c.what;
        if (same) {
            EXPECT_EQ(joiner.theirs.startFrame, 90u);
            EXPECT_STREQ(host.theirs.version, "0.1.0");
        } else {
            EXPECT_NE(host.error.find(c.message), std::string::npos) << host.error;
            EXPECT_NE(joiner.error.find(c.message), std::string::npos) << joiner.error;
        }
    }
}

TEST(EnetTransport, AThirdMachineIsNotLetIn)
{
    EnetTransport host, joiner, intruder;
    std::string hostError, joinerError, intruderError;
    std::thread hostThread([&] { ASSERT_TRUE(host.Host(27820, "127.0.0.1", 5000, hostError)) << hostError; });
    ASSERT_TRUE(joiner.Join("127.0.0.1", 27820, 5000, joinerError)) << joinerError;
    hostThread.join();
    // The host has one peer slot, taken: the intruder's connection is never accepted, and nothing
    // it could send reaches the host's packets.
    std::thread serve([&] {
        for (int i = 0; i < 40; ++i)
            host.Wait(25);
    });
    EXPECT_FALSE(intruder.Join("127.0.0.1", 27820, 1000, intruderError));
    serve.join();
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    EXPECT_FALSE(host.Receive(buffer, sizeof buffer, size));
    EXPECT_FALSE(host.Closed());
}

// The steps of a connection return when their time is up, so that a screen can be drawn between
// them: with nobody there a step given no time says Waiting, and later steps find the joiner.
TEST(EnetTransport, TheWaitGoesInSteps)
{
    EnetTransport host, joiner;
    std::string hostError, joinerError;
    ASSERT_TRUE(host.Listen(27833, "127.0.0.1", 60000, hostError)) << hostError;
    EXPECT_EQ(host.AwaitPeer(0, hostError), ConnectProgress::Waiting);
    EXPECT_GT(host.PeerWaitLeftMs(), 0u);
    EXPECT_LE(host.PeerWaitLeftMs(), 60000u);
    std::thread joinerThread([&] {
        HelloMessage theirs;
        if (joiner.Join("127.0.0.1", 27833, 5000, joinerError))
            Handshake(joiner, Hello("0.1.0", 7), theirs, joinerError);
    });
    ConnectProgress progress = ConnectProgress::Waiting;
    for (int step = 0; step < 500 && progress == ConnectProgress::Waiting; ++step)
        progress = host.AwaitPeer(10, hostError);
    EXPECT_EQ(progress, ConnectProgress::Done) << hostError;
    HelloMessage theirs;
    Greeting greeting;
    progress = ConnectProgress::Waiting;
    for (int step = 0; step < 500 && progress == ConnectProgress::Waiting; ++step)
        progress = greeting.Await(host, Hello("0.1.0", 7), theirs, 5000, 10, hostError);
    EXPECT_EQ(progress, ConnectProgress::Done) << hostError;
    EXPECT_EQ(host.PeerWaitLeftMs(), 0u);
    joinerThread.join();
    EXPECT_TRUE(joinerError.empty()) << joinerError;
    host.Disconnect(200);
}

// A port that cannot be listened on is this machine's problem, and the system's reason is named;
// nobody coming is the network's. 192.0.2.1 is a documentation address no machine has.
TEST(EnetTransport, FailuresToListenNameTheReasonAndWhoseItIs)
{
    EnetTransport first, second, elsewhere, ipv6;
    std::string error;
    EXPECT_FALSE(first.Host(27830, "127.0.0.1", 0, error));
    EXPECT_EQ(first.Failure(), ConnectFailure::Network);
    EXPECT_EQ(error, "no opponent joined within 0 s");
    const struct {
        EnetTransport &transport;
        uint16_t port;
        const char *address, *message;
    } cases[] = {
        { second, 27830, "127.0.0.1",
            "cannot listen on 127.0.0.1 UDP port 27830: Address already in use (another "
            "program is using that port)" },
        { elsewhere, 27831, "192.0.2.1",
            "cannot listen on 192.0.2.1 UDP port 27831: Cannot assign requested address "
            "(that address is not one of this machine's)" },
        { ipv6, 27832, "::1", "--host: '::1' is an IPv6 address" },
    };
    for (const auto &c : cases) {
        error.clear();
        EXPECT_FALSE(c.transport.Host(c.port, c.address, 0, error)) << c.address;
        EXPECT_EQ(c.transport.Failure(), ConnectFailure::Local) << c.address;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

} // namespace
} // namespace tarn
