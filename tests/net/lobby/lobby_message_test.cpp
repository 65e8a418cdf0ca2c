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
    LobbyMessage messages[7];
    messages[0].kind = LobbyMessageKind::RoomOpen;
    messages[0].isPublic = true;
    messages[1].kind = LobbyMessageKind::RoomOpen;
    messages[2].kind = LobbyMessageKind::RoomTaken;
    messages[2].token = "ABCD2345";
    messages[3].kind = LobbyMessageKind::QuickWait;
    messages[3].room = "K7QF";
    messages[4].kind = LobbyMessageKind::QuickPaired;
    messages[4].token = "ZZZZ9999";
    messages[5].kind = LobbyMessageKind::JoinRequest;
    messages[5].token = "ABCD2345";
    messages[5].description = "uFrg pass+/word 1,2130706431,192.168.1.20,40000,host";
    messages[6].kind = LobbyMessageKind::Welcome;
    messages[6].description = std::string("uFrg2 pass+word2 2,1694498815,203.0.113.5,50000,srflx");
    for (const LobbyMessage &written : messages) {
        const std::string line = FormatLobbyMessage(written);
        LobbyMessage read;
        std::string error;
        ASSERT_TRUE(Parse(line, read, error)) << line << ": " << error;
        EXPECT_EQ(read.kind, written.kind) << line;
        EXPECT_EQ(read.isPublic, written.isPublic) << line;
        EXPECT_EQ(read.room, written.room) << line;
        EXPECT_EQ(read.description, written.description) << line;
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
        "tarn-address 1 host 7847", // an older game's answer
        "tarn-join 1", // no token, no description
        "tarn-join 1 ABCD2345", // no description
        "tarn-join 1 abcd2345 x", // not a token
        "tarn-join 1 ABCD2345 x  y", // an empty word in the description
        "tarn-join 1 ABCD2345 x ",
        "tarn-welcome 1",
        std::string("tarn-welcome 1 ").append(kLobbyMessageMax, 'x'), // too long
        "tarn-welcome 1 caf\xc3\xa9",
        std::string("tarn-join\0 1 ABCD2345 x", 24),
        "TARN-JOIN 1 ABCD2345 x",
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
