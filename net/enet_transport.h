// enet_transport.h -- the connection to the other machine over ENet: host or join, the
// handshake, then packets to and from that one peer
#pragma once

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

// Why Host, Join or Handshake gave up, so that the program can end with a status that says so.
enum class ConnectFailure : uint8_t {
    None,
    Local, // this machine: the network library, a socket, an address to listen on
    Network, // no answer, no opponent, a name that does not resolve, a closed connection
    Refused, // the other side is not this game, or another version, or has other data
};

class EnetTransport final : public Transport {
public:
    EnetTransport();
    ~EnetTransport() override;
    EnetTransport(const EnetTransport &) = delete;
    EnetTransport &operator=(const EnetTransport &) = delete;

    // Listens on `port` (all interfaces, or `bindHost` when given) and waits up to `waitMs` for
    // one machine to connect; false with `error` set otherwise.
    bool Host(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error);
    // Connects to `host`:`port`, waiting up to `waitMs`.
    bool Join(const std::string &host, uint16_t port, uint32_t waitMs, std::string &error);
    // Sends `mine` and waits up to `waitMs` for the peer's greeting into `theirs`. False with a
    // one-line reason when none comes, when it is not a greeting, or when the versions or the
    // data differ (both sides refuse alike, as both compare).
    bool Handshake(const HelloMessage &mine, HelloMessage &theirs, uint32_t waitMs, std::string &error);
    // Sends what is queued and closes the connection politely, waiting up to `waitMs`.
    void Disconnect(uint32_t waitMs);

    void Send(const uint8_t *data, size_t size, bool reliable) override;
    bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override;
    void Wait(uint32_t ms) override;
    bool Closed() const override { return closed; }
    // Why the last Host, Join or Handshake that returned false did.
    ConnectFailure Failure() const { return failure; }

private:
    // Services the host for up to `ms`; a packet from the peer is kept in `pending`. False when
    // nothing happened.
    bool Service(uint32_t ms);
    bool Fail(ConnectFailure kind, std::string text, std::string &error);

    bool initialised = false;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    ENetPacket *pending = nullptr;
    bool closed = false;
    ConnectFailure failure = ConnectFailure::None;
};

} // namespace tarn
