// watch_lobby_fixture.h -- what the watching tests against the real lobby share: the lobby that
// scripts/lobby-server.sh started (TARN_TEST_LOBBY names it), fresh rooms and match keys so that
// runs never meet each other's matches, a plain publisher for messages the game would not send,
// and the emptying of an inbox
#pragma once

#include "net/lobby/room_code.h"
#include "net/watch/watch_connection.h"
#include "net/watch/watch_inbox.h"
#include "net/watch/watch_keys.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace tarn {

using Bytes = std::vector<uint8_t>;

// A loopback TCP port that listens and never accepts: a lobby that takes the connection and never
// says a word. Closed with the object.
class SilentLobby {
public:
    SilentLobby()
    {
        socket_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ >= 0 && bind(socket_, reinterpret_cast<sockaddr *>(&address), length) == 0
            && listen(socket_, 8) == 0 && getsockname(socket_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
            port = ntohs(address.sin_port);
    }
    ~SilentLobby()
    {
        if (socket_ >= 0)
            close(socket_);
    }
    SilentLobby(const SilentLobby &) = delete;
    SilentLobby &operator=(const SilentLobby &) = delete;

    std::string Url() const { return "nats://127.0.0.1:" + std::to_string(port); }

private:
    int socket_ = -1;
    uint16_t port = 0;
};

// A lobby URL where nothing listens: a port the system handed out and took back.
inline std::string AbsentLobby()
{
    std::string url;
    {
        SilentLobby taken;
        url = taken.Url();
    }
    return url;
}

class WatchLobbyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *url = std::getenv("TARN_TEST_LOBBY");
        if (!url || !*url)
            GTEST_SKIP() << "TARN_TEST_LOBBY names no lobby server";
        lobby = url;
    }

    static uint64_t Random()
    {
        std::random_device device;
        return uint64_t { device() } << 32 | device();
    }
    static std::string FreshRoom() { return MakeRoomCode(Random()).publicPart; }
    static WatchSigner FreshSigner()
    {
        uint8_t agreed[32];
        for (uint8_t &byte : agreed)
            byte = static_cast<uint8_t>(Random());
        WatchSigner signer;
        MakeWatchSigner(agreed, signer);
        return signer;
    }

    static WatchHead SomeHead(const std::string &version = "test 1")
    {
        WatchHead head;
        head.version = version;
        head.dataChecksum = 0x0123456789abcdefULL;
        head.startFrame = 60;
        head.rounds = 3;
        head.startedUnixMs = 1765670400000ULL;
        return head;
    }

    // What a broadcaster with `signer` sends as its head, byte for byte.
    static Bytes SignedHead(const WatchSigner &signer, WatchHead head)
    {
        head.id = signer.id;
        head.key = signer.publicKey;
        Bytes out(kWatchMessageMax);
        out.resize(SignWatchMessage(signer, out.data(), EncodeWatchHead(head, out.data())));
        return out;
    }
    static Bytes SignedBatch(const WatchSigner &signer, const WatchBatch &batch)
    {
        Bytes out(kWatchMessageMax);
        out.resize(SignWatchMessage(signer, out.data(), EncodeWatchBatch(batch, out.data())));
        return out;
    }

    // Publishes `bytes` as they are; NATS_OK once the stream has them.
    natsStatus Publish(const std::string &subject, const Bytes &bytes, jsErrCode *code = nullptr)
    {
        if (!raw) {
            std::string error;
            EXPECT_TRUE(ConnectToLobby(lobby, raw, rawStream, error)) << error;
            if (!raw)
                return NATS_NO_SERVER;
        }
        jsPubAck *ack = nullptr;
        const natsStatus status = js_Publish(
            &ack, rawStream.get(), subject.c_str(), bytes.data(), static_cast<int>(bytes.size()), nullptr, code);
        jsPubAck_Destroy(ack);
        return status;
    }

    // Takes what the inbox holds until it is closed (or, with `untilCount`, holds that many
    // messages); the close's reason in `reason`. Bounded: a minute at most.
    static std::vector<Bytes> Collect(WatchInbox &inbox, std::string &reason, size_t untilCount = SIZE_MAX)
    {
        std::vector<Bytes> messages;
        Bytes buffer(kWatchMessageMax);
        for (int round = 0; round < 1200 && messages.size() < untilCount; ++round) {
            size_t size = 0;
            while (messages.size() < untilCount && inbox.Take(buffer.data(), size))
                messages.emplace_back(buffer.begin(), buffer.begin() + static_cast<long>(size));
            if (inbox.Ended(reason))
                return messages;
            inbox.Wait(50);
        }
        reason = "(still open)";
        return messages;
    }

    std::string lobby;
    NatsConnection raw;
    JetStream rawStream;
};

} // namespace tarn
