// enet_transport.h -- the connection to the other machine over ENet: host or join, the
// handshake, then packets to and from that one peer
#pragma once

#include "net/packet.h"
#include "net/transport.h"

#include <atomic>
#include <cstdint>
#include <string>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;
typedef struct _ENetPacket ENetPacket;

namespace tarn {

// The port a host listens on when none is given (UDP).
constexpr uint16_t kDefaultPort = 7847;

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

private:
    // Services the host for up to `ms`; a packet from the peer is kept in `pending`. False when
    // nothing happened.
    bool Service(uint32_t ms);

    bool initialised = false;
    ENetHost *host = nullptr;
    ENetPeer *peer = nullptr;
    ENetPacket *pending = nullptr;
    bool closed = false;
};

// Splits "HOST[:PORT]"; false with `error` set for an empty host or a bad port.
bool ParseHostAndPort(const std::string &text, std::string &host, uint16_t &port, std::string &error);

} // namespace tarn
