// lobby_url.h -- the address of a lobby as players give it: nats://HOST:PORT
#pragma once

#include <string>
#include <string_view>

namespace tarn {

// True when `url` is "nats://HOST:PORT" or "tls://HOST:PORT" with a port from 1 to 65535 (and no
// user, password or path: a player's lobby needs none); false with a one-line reason otherwise.
bool CheckLobbyUrl(std::string_view url, std::string &error);

} // namespace tarn
