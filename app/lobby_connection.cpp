// lobby_connection.cpp -- the match's packets over the secured link on the ICE path
#include "app/lobby_connection.h"

#include "net/ice/ice_link.h"
#include "net/secure_link.h"

namespace tarn {

LobbyConnection::LobbyConnection(bool hosting)
    : hosting(hosting)
    , ice(std::make_unique<IceLink>())
{
}

LobbyConnection::~LobbyConnection()
{
    // The link speaks through the path, so it goes first.
    secure.reset();
    ice.reset();
}

SecureLink &LobbyConnection::Secure(const std::string &secret, const std::string &meeting)
{
    secure = std::make_unique<SecureLink>(*ice, hosting, secret, meeting);
    return *secure;
}

std::string LobbyConnection::PathText() const { return ice->PathText(); }

uint32_t LobbyConnection::RoundTripMs() const { return secure ? secure->RoundTripMs() : 0; }

uint64_t LobbyConnection::Forged() const { return secure ? secure->Forged() : 0; }

void LobbyConnection::Close(uint32_t waitMs)
{
    if (secure)
        secure->Close(waitMs);
}

void LobbyConnection::Send(const uint8_t *data, size_t size, bool reliable)
{
    if (secure)
        secure->Send(data, size, reliable);
}

bool LobbyConnection::Receive(uint8_t *buffer, size_t capacity, size_t &size)
{
    return secure && secure->Receive(buffer, capacity, size);
}

void LobbyConnection::Wait(uint32_t ms)
{
    if (secure)
        secure->Wait(ms);
}

bool LobbyConnection::Closed() const { return !secure || secure->Closed(); }

} // namespace tarn
