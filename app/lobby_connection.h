// lobby_connection.h -- the connection two machines make after meeting in the lobby: the path ICE
// found (direct through the routers, or through the relay) and, over it, the link that proved the
// room's secret and authenticates every packet of the match
#pragma once

#include "net/transport.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tarn {

class IceLink;
class SecureLink;

class LobbyConnection {
public:
    LobbyConnection();
    ~LobbyConnection();
    LobbyConnection(const LobbyConnection &) = delete;
    LobbyConnection &operator=(const LobbyConnection &) = delete;

    IceLink &Ice() { return *ice; }
    // Made once the path is there, bound to the room's secret and the meeting.
    SecureLink &Secure(bool hosting, const std::string &secret, const std::string &meeting);
    // What the match speaks through: the secured link (after Secure).
    Transport &Link();

    uint32_t RoundTripMs() const;
    // How the match runs, as the player reads it: "direct, ping 12 ms" (or relayed).
    std::string PathAndPing() const;
    // Packets that failed their authentication (forged or broken) and were dropped.
    uint64_t Forged() const;
    // A secret for `label` that only the two machines know, from the key they agreed on: 32 bytes.
    void ExportSecret(std::string_view label, uint8_t out[32]) const;
    // Says goodbye to the other machine, waiting up to `waitMs` for it to hear.
    void Close(uint32_t waitMs);

private:
    std::unique_ptr<IceLink> ice;
    std::unique_ptr<SecureLink> secure;
};

} // namespace tarn
