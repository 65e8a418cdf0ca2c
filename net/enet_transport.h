// enet_transport.h -- the connection to the other machine over ENet: host or join, the
// handshake, then packets to and from that one peer
#pragma once

#include "net/connect_progress.h"
#include "net/host_address.h"
#include "net/packet.h"
#include "net/transport.h"

#include <atomic>
#include <cstdint>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace tarn {

class EnetTransport final : public Transport {
public:
    EnetTransport();
    ~EnetTransport() override;
    EnetTransport(const EnetTransport &) = delete;
    EnetTransport &operator=(const EnetTransport &) = delete;

    // A connection is made in steps, so that a screen can show the wait and let the player give
    // up: Listen or StartJoin, then AwaitPeer until Done (then the two games greet over it: see
    // Greeting). Each step waits at most the time it is given; a step that fails sets the error and
    // Failure().

    // Listens on `port` (all interfaces, or `bindHost` when given) for one machine, which may take
    // up to `waitMs` to come.
    bool Listen(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error);
    // Asks `host`:`port` for a connection, which may take up to `waitMs` to be accepted.
    bool StartJoin(const std::string &host, uint16_t port, uint32_t waitMs, std::string &error);
    ConnectProgress AwaitPeer(uint32_t ms, std::string &error);
    // The milliseconds left of the wait for the peer.
    uint32_t PeerWaitLeftMs() const;

    // The steps above, waited for to their end.
    bool Host(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error);
    bool Join(const std::string &host, uint16_t port, uint32_t waitMs, std::string &error);
    // Sends what is queued and closes the connection politely, waiting up to `waitMs`.
    void Disconnect(uint32_t waitMs);

    void Send(const uint8_t *data, size_t size, bool reliable) override;
    bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override;
    void Wait(uint32_t ms) override;
    bool Closed() const override { return closed; }
    // Why the last Host or Join that returned false did.
    ConnectFailure Failure() const { return failure; }

private:
    // AwaitPeer until the peer is there (true) or the wait is over.
    bool PeerArrives(uint32_t waitMs, std::string &error);
    // Services the host for up to `ms`; a packet from the peer is kept in `pending`. False when
    // nothing happened.
    bool Service(uint32_t ms);
    bool Fail(ConnectFailure kind, std::string text, std::string &error);

    bool initialised = false;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    // While connecting: the peer asked for (joining), how long the wait for it may last and what
    // its end says.
    ENetPeer *connecting = nullptr;
    uint64_t peerDeadline = 0;
    uint32_t peerWaitMs = 0;
    std::string peerMissing;
    ENetPacket *pending = nullptr;
    bool closed = false;
    ConnectFailure failure = ConnectFailure::None;
};

} // namespace tarn
