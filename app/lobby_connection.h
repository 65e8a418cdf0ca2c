// lobby_connection.h -- the connection two machines make after meeting in the lobby: the path ICE
// found (direct through the routers, or through the relay) and, over it, the link that proved the
// room's secret and authenticates every packet of the match
#pragma once

#include "net/transport.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tarn {

class IceLink;
class SecureLink;

class LobbyConnection final : public Transport {
public:
    explicit LobbyConnection(bool hosting);
    ~LobbyConnection() override;
    LobbyConnection(const LobbyConnection &) = delete;
    LobbyConnection &operator=(const LobbyConnection &) = delete;

    bool Hosting() const { return hosting; }
    IceLink &Ice() { return *ice; }
    // Made once the path is there, bound to the room's secret and the meeting.
    SecureLink &Secure(const std::string &secret, const std::string &meeting);

    // "direct" or "relayed".
    std::string PathText() const;
    uint32_t RoundTripMs() const;
    // Packets that failed their authentication (forged or broken) and were dropped.
    uint64_t Forged() const;
    // Says goodbye to the other machine, waiting up to `waitMs` for it to hear.
    void Close(uint32_t waitMs);

    void Send(const uint8_t *data, size_t size, bool reliable) override;
    bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override;
    void Wait(uint32_t ms) override;
    bool Closed() const override;

private:
    bool hosting;
    std::unique_ptr<IceLink> ice;
    std::unique_ptr<SecureLink> secure;
};

} // namespace tarn
