// lobby_connection.cpp -- the secured link on the ICE path, and what the player is told of it
#include "app/lobby_connection.h"

#include "net/ice/ice_link.h"
#include "net/secure_link.h"

namespace tarn {

LobbyConnection::LobbyConnection()
    : ice(std::make_unique<IceLink>())
{
}

LobbyConnection::~LobbyConnection()
{
    // The link speaks through the path, so it goes first.
    secure.reset();
    ice.reset();
}

SecureLink &LobbyConnection::Secure(bool hosting, const std::string &secret, const std::string &meeting)
{
    secure = std::make_unique<SecureLink>(*ice, hosting, secret, meeting);
    return *secure;
}

Transport &LobbyConnection::Link() { return *secure; }

std::string LobbyConnection::PathAndPing() const
{
    return ice->PathText() + ", ping " + std::to_string(RoundTripMs()) + " ms";
}

uint32_t LobbyConnection::RoundTripMs() const { return secure ? secure->RoundTripMs() : 0; }

uint64_t LobbyConnection::Forged() const { return secure ? secure->Forged() : 0; }

void LobbyConnection::ExportSecret(std::string_view label, uint8_t out[32]) const { secure->ExportSecret(label, out); }

void LobbyConnection::Close(uint32_t waitMs)
{
    if (secure)
        secure->Close(waitMs);
}

} // namespace tarn
