// lobby_client_test.cpp -- the lobby client against the real NATS server that
// scripts/lobby-server.sh starts (TARN_TEST_LOBBY names it): one joiner per room however they
// race, codes of closed rooms refused, quick match pairing every player exactly once
#include "net/lobby/lobby_client.h"

#include <gtest/gtest.h>
#include <nats/nats.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tarn {
namespace {

// Each test gets the lobby server's URL from TARN_TEST_LOBBY and skips when it is unset or empty,
// so these tests run only against a server that scripts/lobby-server.sh started.
class LobbyClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *url = std::getenv("TARN_TEST_LOBBY");
        if (!url || !*url)
            GTEST_SKIP() << "TARN_TEST_LOBBY names no lobby server";
        lobby = url;
    }
    // Connects a client to the fixture's lobby and fails the assertion with the client's own error
    // text if that does not work.
    void Connect(LobbyClient &client)
    {
        std::string error;
        ASSERT_TRUE(client.Connect(lobby, error)) << error;
    }
    std::string lobby;
};

TEST_F(LobbyClientTest, TheSeatGoesToOneJoinerHoweverTheyRace)
{
    LobbyClient host;
    Connect(host);
    RoomCode code;
    std::string error;
    // The false here opens a room that stays off the public list, as the listing test below shows
    // for a room opened the same way.
    ASSERT_TRUE(host.OpenRoom(false, 0x5eed1234, code, error)) << error;
    bool answered = false;
    std::string hostError;
    std::string joinerSaid;
    // The host waits on a thread of its own so that both joiners can race for its one seat
    // meanwhile; the seated joiner must get back "host-words".
    std::thread waiting([&] { answered = host.WaitForJoiner("host-words", 20000, joinerSaid, hostError); });

    // Each joiner thread writes only its own element of outcomes, so the two threads share no
    // field.
    struct Outcome {
        bool joined = false;
        LobbyFailure failure = LobbyFailure::None;
        std::string hostSaid, error;
    } outcomes[2];
    std::vector<std::thread> joiners;
    for (Outcome &outcome : outcomes) {
        joiners.emplace_back([&] {
            LobbyClient joiner;
            std::string connectError;
            if (!joiner.Connect(lobby, connectError)) {
                outcome.error = connectError;
                return;
            }
            // A joiner counts as joined only if it takes the seat and then hears from the host;
            // because of &&, AskHost is never tried after a refused seat.
            outcome.joined = joiner.TakeSeat(code.publicPart, outcome.error)
                && joiner.AskHost("joiner-words", outcome.hostSaid, outcome.error);
            outcome.failure = joiner.Failure();
        });
    }
    for (std::thread &joiner : joiners)
        joiner.join();
    waiting.join();
    ASSERT_TRUE(answered) << hostError;
    // Booleans that differ mean exactly one joiner got the seat: two winners or two losers both
    // fail here.
    ASSERT_NE(outcomes[0].joined, outcomes[1].joined) << outcomes[0].error << " / " << outcomes[1].error;
    const Outcome &seated = outcomes[0].joined ? outcomes[0] : outcomes[1];
    const Outcome &refused = outcomes[0].joined ? outcomes[1] : outcomes[0];
    EXPECT_EQ(seated.hostSaid, "host-words");
    EXPECT_EQ(joinerSaid, "joiner-words");
    EXPECT_EQ(refused.failure, LobbyFailure::RoomFull) << refused.error;

    // A third player, later, is told the same.
    LobbyClient third;
    // This third client tries only after the race is over, so its refusal comes from the seat
    // already being taken.
    Connect(third);
    EXPECT_FALSE(third.TakeSeat(code.publicPart, error));
    EXPECT_EQ(third.Failure(), LobbyFailure::RoomFull) << error;
    EXPECT_NE(error.find("full"), std::string::npos) << error;
}

TEST_F(LobbyClientTest, AClosedRoomsCodeIsUnknown)
{
    RoomCode code;
    std::string error;
    {
        LobbyClient host;
        Connect(host);
        ASSERT_TRUE(host.OpenRoom(true, 0xc105ed, code, error)) << error;
    }
    LobbyClient joiner;
    Connect(joiner);
    EXPECT_FALSE(joiner.TakeSeat(code.publicPart, error));
    EXPECT_EQ(joiner.Failure(), LobbyFailure::UnknownRoom) << error;
    EXPECT_NE(error.find("unknown or has expired"), std::string::npos) << error;
}

TEST_F(LobbyClientTest, OnlyOpenPublicRoomsAreListed)
{
    // The rooms are one open public room, one private room and one public room whose seat gets
    // taken; reader only lists rooms.
    LobbyClient open, hidden, full, reader;
    RoomCode openCode, hiddenCode, fullCode;
    std::string error, said, answer;
    for (LobbyClient *client : { &open, &hidden, &full, &reader })
        Connect(*client);
    ASSERT_TRUE(open.OpenRoom(true, 0x11157ed, openCode, error)) << error;
    ASSERT_TRUE(hidden.OpenRoom(false, 0x41dde4, hiddenCode, error)) << error;
    ASSERT_TRUE(full.OpenRoom(true, 0xf011, fullCode, error)) << error;
    std::string hostError;
    // The full room's host answers a joiner, so its seat is taken before reader asks for the list.
    std::thread answering([&] { full.WaitForJoiner("h", 20000, said, hostError); });
    LobbyClient joiner;
    Connect(joiner);
    EXPECT_TRUE(joiner.TakeSeat(fullCode.publicPart, error) && joiner.AskHost("j", answer, error)) << error;
    answering.join();

    std::vector<std::string> listed;
    ASSERT_TRUE(reader.ListPublicRooms(1000, listed, error)) << error;
    auto has
        = [&listed](const std::string &room) { return std::find(listed.begin(), listed.end(), room) != listed.end(); };
    EXPECT_TRUE(has(openCode.publicPart));
    EXPECT_FALSE(has(hiddenCode.publicPart)) << "a private room";
    EXPECT_FALSE(has(fullCode.publicPart)) << "a room whose seat is taken";
    // The open room's secret part must not appear anywhere inside any listed entry, not only as a
    // whole entry.
    for (const std::string &room : listed)
        EXPECT_EQ(room.find(openCode.secretPart), std::string::npos) << "no secret is ever listed";
}

TEST_F(LobbyClientTest, NoServerIsUnreachable)
{
    LobbyClient client;
    std::string error;
    // The fixture's ports end at 4319; 4398 is kept free for this.
    EXPECT_FALSE(client.Connect("nats://127.0.0.1:4398", error));
    EXPECT_EQ(client.Failure(), LobbyFailure::Unreachable);
    EXPECT_NE(error.find("unreachable"), std::string::npos) << error;
}

TEST_F(LobbyClientTest, QuickMatchPairsEveryPlayerExactlyOnce)
{
    // Players who all ask at once: each host answers with its own number, so every joiner names
    // its partner, and every host must be named by exactly one joiner.
    constexpr int kPlayers = 8;
    std::mutex lock;
    std::map<int, int> partnerOfJoiner;
    std::vector<int> hosts;
    std::vector<std::string> errors;
    std::vector<std::thread> players;
    for (int player = 1; player <= kPlayers; ++player) {
        // Every player gets its own seed: player 3, for example, passes 0x9000 + 3 * 7919.
        // QuickMatch then decides through hosting whether the player hosts or joins.
        players.emplace_back([&, player] {
            LobbyClient client;
            std::string error, said;
            bool hosting = false;
            bool ok = client.Connect(lobby, error)
                && client.QuickMatch(0x9000u + static_cast<uint64_t>(player) * 7919u, hosting, error);
            if (ok && hosting)
                ok = client.WaitForJoiner(std::to_string(player), 30000, said, error);
            else if (ok)
                ok = client.AskHost("j", said, error);
            // One lock guards errors, hosts and partnerOfJoiner, which all eight threads write to.
            std::lock_guard<std::mutex> guard(lock);
            if (!ok)
                errors.push_back("player " + std::to_string(player) + ": " + error);
            else if (hosting)
                hosts.push_back(player);
            else
                partnerOfJoiner[player] = std::stoi(said);
        });
    }
    for (std::thread &player : players)
        player.join();
    ASSERT_TRUE(errors.empty()) << errors.front();
    // With 8 players paired two by two, there must be exactly 4 hosts.
    EXPECT_EQ(hosts.size(), size_t(kPlayers / 2));
    std::map<int, int> timesNamed;
    for (const auto &[joiner, host] : partnerOfJoiner)
        ++timesNamed[host];
    for (int host : hosts)
        EXPECT_EQ(timesNamed[host], 1) << "host " << host;
    // Together with the count of one per host, equal sizes mean that no joiner named a player who
    // was not hosting.
    EXPECT_EQ(timesNamed.size(), hosts.size());
}

TEST_F(LobbyClientTest, PlayersReachTheLobbyAndNothingElseOfTheServer)
{
    // A player's connection, as any program could make it: what the server refuses comes back as
    // an error on the connection (publishing) or a refused call (JetStream).
    natsConnection *connection = nullptr;
    // The raw NATS client reaches the server the same way any other program could.
    ASSERT_EQ(natsConnection_ConnectTo(&connection, lobby.c_str()), NATS_OK);
    natsMsg *reply = nullptr;
    // A direct request to the JetStream API for the list of streams must fail.
    EXPECT_NE(natsConnection_RequestString(&reply, connection, "$JS.API.STREAM.LIST", "", 1000), NATS_OK)
        << "the streams' configurations";
    natsMsg_Destroy(reply);
    jsCtx *js = nullptr;
    jsOptions options;
    jsOptions_Init(&options);
    options.Wait = 1000;
    ASSERT_EQ(natsConnection_JetStream(&js, connection, &options), NATS_OK);
    kvConfig config;
    kvConfig_Init(&config);
    config.Bucket = "other";
    kvStore *other = nullptr;
    EXPECT_NE(js_CreateKeyValue(&other, js, &config), NATS_OK) << "a bucket of one's own";
    kvStore_Destroy(other);
    natsSubscription *everything = nullptr;
    // The subscription to every subject succeeds on the client's side; the server's refusal comes
    // later and is read from the connection's last error after the flush.
    EXPECT_EQ(natsConnection_SubscribeSync(&everything, connection, ">"), NATS_OK);
    // The refusal arrives before the answer to the flush, on the same connection.
    EXPECT_EQ(natsConnection_FlushTimeout(connection, 1000), NATS_OK);
    const char *why = nullptr;
    EXPECT_EQ(natsConnection_GetLastError(connection, &why), NATS_NOT_PERMITTED) << "listening to every subject";
    natsSubscription_Destroy(everything);
    jsCtx_Destroy(js);
    natsConnection_Destroy(connection);
}

} // namespace
} // namespace tarn
