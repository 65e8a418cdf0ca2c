// lobby_relay_pipe.h -- a datagram pipe whose datagrams travel as NATS messages through the lobby's
// server: the path that is left when one side (a browser) cannot send UDP at all
#pragma once

#include "net/datagram_pipe.h"
#include "net/secure_wire.h"

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

typedef struct __natsConnection natsConnection;
typedef struct __natsSubscription natsSubscription;
typedef struct __natsMsg natsMsg;

namespace tarn {

// The largest datagram carried: the secure link's largest. A longer one that arrives is dropped.
inline constexpr size_t kMaxRelayDatagram = kMaxDatagramBytes;
// Datagrams that arrived and were not yet taken; beyond that the newest are dropped.
inline constexpr size_t kRelayReceiveSlots = 256;

// The relay is not trusted: anyone may publish on a meeting's subjects, and the link above (a
// SecureLink) drops what it cannot authenticate. The datagrams of a meeting "PUBL TOKEN" travel on
// tarn.relay.PUBL.TOKEN.host (to the host) and tarn.relay.PUBL.TOKEN.joiner (to the joiner).
class LobbyRelayPipe final : public DatagramPipe {
public:
    LobbyRelayPipe();
    ~LobbyRelayPipe() override;
    LobbyRelayPipe(const LobbyRelayPipe &) = delete;
    LobbyRelayPipe &operator=(const LobbyRelayPipe &) = delete;

    // Connects to the lobby at `lobbyUrl` ("nats://HOST:PORT", within kLobbyConnectMs) on a
    // connection of the pipe's own and listens on this side's subject of `meeting` (the lobby's
    // meeting words, LobbyClient::Meeting()). False with a one-line reason when the meeting's words
    // are not a room's public part and a seat holder's letters, or the lobby cannot be reached or
    // refuses the subscription.
    bool Open(const std::string &lobbyUrl, const std::string &meeting, bool hosting, std::string &error);
    // Stops listening and disconnects; the pipe can be opened again.
    void Close();

    // Datagrams that arrived and were thrown away: longer than kMaxRelayDatagram, or with every
    // receive slot full.
    uint64_t Dropped() const;
    // Why the pipe went quiet (the lobby closed the connection or stopped answering), as one
    // line; empty while it is open and well.
    std::string Trouble() const;

    // Dropped silently when the pipe is not open, the datagram is longer than kMaxRelayDatagram
    // (the other side would drop it) or the lobby is gone.
    void SendDatagram(const uint8_t *data, size_t size) override;
    bool ReceiveDatagram(uint8_t *buffer, size_t capacity, size_t &size) override;
    void WaitDatagram(uint32_t ms) override;

    // Called on the NATS client's thread; public only for the C callbacks.
    void OnMessage(natsMsg *message);
    void OnSubscriptionDone();

private:
    struct Slot {
        uint16_t size = 0;
        std::array<uint8_t, kMaxRelayDatagram> bytes {};
    };

    bool Fail(std::string text, std::string &error);

    natsConnection *connection = nullptr;
    natsSubscription *subscription = nullptr;
    std::string lobbyUrl;
    std::string sendSubject; // made once at Open, so that sending allocates nothing
    bool sendFailed = false;

    // What the client's thread hands to the caller's: the ring of received datagrams (fixed
    // slots, made once), the drops, and whether the subscription's last callback has returned.
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<Slot[]> slots;
    size_t head = 0, count = 0;
    uint64_t dropped = 0;
    bool listening = false;
};

} // namespace tarn
