// lobby_message_test.cpp -- the lobby's lines read back as written, and lines from anyone else
// refused with a reason
#include "net/lobby/lobby_message.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

bool Parse(const std::string &line, LobbyMessage &message, std::string &error)
{
    return ParseLobbyMessage(line.data(), line.size(), message, error);
}

TEST(LobbyMessage, EveryLineReadsBackAsWritten)
{
    LobbyMessage messages[6];
    messages[0].kind = LobbyMessageKind::RoomOpen;
    messages[0].isPublic = true;
    messages[1].kind = LobbyMessageKind::RoomOpen;
    messages[2].kind = LobbyMessageKind::RoomTaken;
    messages[2].token = "ABCD2345";
    messages[3].kind = LobbyMessageKind::QuickWait;
    messages[3].room = "K7QF";
    messages[4].kind = LobbyMessageKind::QuickPaired;
    messages[4].token = "ZZZZ9999";
    messages[5].kind = LobbyMessageKind::HostAddress;
    messages[5].host = "192.168.1.20";
    messages[5].port = 65535;
    for (const LobbyMessage &written : messages) {
        const std::string line = FormatLobbyMessage(written);
        LobbyMessage read;
        std::string error;
        ASSERT_TRUE(Parse(line, read, error)) << line << ": " << error;
        EXPECT_EQ(read.kind, written.kind) << line;
        EXPECT_EQ(read.isPublic, written.isPublic) << line;
        EXPECT_EQ(read.room, written.room) << line;
        EXPECT_EQ(read.host, written.host) << line;
        EXPECT_EQ(read.port, written.port) << line;
        EXPECT_EQ(read.token, written.token) << line;
    }
}

TEST(LobbyMessage, LinesNotOfThisGameAreRefused)
{
    const std::string refused[] = {
        "",
        "tarn-room 2 taken ABCD2345", // another version
        "tarn-room 1 taken ABCD2345 ", // a trailing space
        "tarn-room  1 taken ABCD2345",
        "tarn-room 1 taken", // a claim without its token
        "tarn-room 1 taken ABCD234",
        "tarn-quick 1 paired abcd2345",
        "tarn-room 1 open secret",
        "tarn-room 1 taken ABCD2345\n",
        "tarn-quick 1 wait K0QF", // not a public part
        "tarn-quick 1 wait K7QF-2MX", // never the secret
        "tarn-address 1 host 0",
        "tarn-address 1 host 65536",
        "tarn-address 1 host 080",
        "tarn-address 1 host -1",
        "tarn-address 1 host;rm 7847",
        "tarn-address 1 " + std::string(65, 'a') + " 7847",
        "tarn-join 1 " + std::string(200, 'x'),
        std::string("tarn-join\0 1", 12),
        "tarn-join 1 extra",
        "TARN-JOIN 1",
    };
    for (const std::string &line : refused) {
        LobbyMessage message;
        std::string error;
        EXPECT_FALSE(Parse(line, message, error)) << line;
        EXPECT_EQ(error.rfind("the lobby sent ", 0), 0u) << error;
    }
}

} // namespace
} // namespace tarn
