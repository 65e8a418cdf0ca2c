// ice_relay_test.cpp -- two ICE links through the project's own TURN relay (coturn, started for
// these tests by scripts/lobby-server.sh): a path forced through the relay, and a relay that
// refuses a wrong password
#include "net/ice/ice_link.h"

#include "tests/net/ice/ice_link_pair.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tarn {
namespace {

using test::ConnectBoth;
using test::ConnectOver;
using test::ExpectCarried;
using test::Gather;
using test::OnlyRelayed;
using test::Outcome;

// The relay that scripts/lobby-server.sh started in TARN_TEST_LOBBY_DIR, where it notes its address
// and port, with the credentials of TARN_TURN_USER and TARN_TURN_PASSWORD or those it wrote there.
bool TestRelay(IceServers &servers)
{
    const char *dir = std::getenv("TARN_TEST_LOBBY_DIR");
    if (!dir)
        return false;
    std::ifstream ports(std::string(dir) + "/ports");
    std::string word;
    while (ports >> word) {
        if (word.rfind("listen=", 0) == 0)
            servers.turnHost = word.substr(7);
        else if (word.rfind("turnPort=", 0) == 0)
            servers.turnPort = static_cast<uint16_t>(std::atoi(word.c_str() + 9));
    }
    const char *user = std::getenv("TARN_TURN_USER");
    const char *password = std::getenv("TARN_TURN_PASSWORD");
    std::ifstream file(std::string(dir) + "/turn-credentials");
    std::string line;
    if (password) {
        servers.turnUser = user ? user : "tarn";
        servers.turnPassword = password;
    } else if (std::getline(file, line) && line.find(':') != std::string::npos) {
        servers.turnUser = line.substr(0, line.find(':'));
        servers.turnPassword = line.substr(line.find(':') + 1);
    }
    return !servers.turnHost.empty() && servers.turnPort != 0 && !servers.turnPassword.empty();
}

TEST(IceRelay, OnlyRelayedCandidatesGiveARelayedPathBothWays)
{
    IceServers servers;
    if (!TestRelay(servers))
        GTEST_SKIP() << "no test relay: TARN_TEST_LOBBY_DIR names no running lobby server";
    IceLink controlling, controlled;
    ASSERT_TRUE(Gather(controlling, true, servers));
    ASSERT_TRUE(Gather(controlled, false, servers));
    const IceDescription offer = OnlyRelayed(controlling.LocalDescription());
    const IceDescription answer = OnlyRelayed(controlled.LocalDescription());
    ASSERT_EQ(offer.candidates.size(), 1u);
    ASSERT_EQ(answer.candidates.size(), 1u);

    ASSERT_TRUE(ConnectOver(controlling, controlled, offer, answer, IcePath::Relayed));
    EXPECT_EQ(controlled.PathText(), "relayed");

    ExpectCarried(controlling, controlled, { 1, 300, kMaxIceDatagram });
    ExpectCarried(controlled, controlling, { 48, 1000 });
}

TEST(IceRelay, AWrongPasswordGetsNoRelayedAddressAndSaysSo)
{
    IceServers servers;
    if (!TestRelay(servers))
        GTEST_SKIP() << "no test relay: TARN_TEST_LOBBY_DIR names no running lobby server";
    // The relay by a name, which is resolved first and named as given in the reason.
    servers.turnHost = "localhost";
    IceServers wrong = servers;
    wrong.turnPassword = "not-" + servers.turnPassword;
    IceLink refused, granted;
    ASSERT_TRUE(Gather(refused, true, wrong));
    ASSERT_TRUE(Gather(granted, false, servers));
    const IceDescription fromRefused = OnlyRelayed(refused.LocalDescription());
    const IceDescription fromGranted = OnlyRelayed(granted.LocalDescription());
    EXPECT_TRUE(fromRefused.candidates.empty());
    ASSERT_EQ(fromGranted.candidates.size(), 1u);

    std::string error;
    ASSERT_TRUE(refused.SetRemoteDescription(fromGranted, error)) << error;
    ASSERT_TRUE(granted.SetRemoteDescription(fromRefused, error)) << error;
    Outcome a, b;
    ConnectBoth(refused, granted, 1500, a, b);
    EXPECT_EQ(a.progress, ConnectProgress::Failed);
    EXPECT_EQ(a.error,
        "the relay at " + servers.turnHost + ":" + std::to_string(servers.turnPort)
            + " gave this machine no address: wrong credentials, or it is unreachable");
    EXPECT_EQ(refused.Failure(), ConnectFailure::Network);
    // The other side has its relayed address, but nothing to pair it with.
    EXPECT_EQ(b.progress, ConnectProgress::Failed);
    EXPECT_EQ(b.error, "no path was found between the two machines, even through the relay");
}

} // namespace
} // namespace tarn
