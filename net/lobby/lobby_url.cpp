// lobby_url.cpp -- checking a lobby's address before anything connects to it
#include "net/lobby/lobby_url.h"

#include <charconv>

namespace tarn {

bool CheckLobbyUrl(std::string_view url, std::string &error)
{
    std::string_view rest;
    for (const std::string_view scheme : { "nats://", "tls://" })
        if (url.substr(0, scheme.size()) == scheme)
            rest = url.substr(scheme.size());
    const size_t colon = rest.rfind(':');
    unsigned port = 0;
    bool ok = !rest.empty() && colon != std::string_view::npos && colon > 0;
    if (ok) {
        const std::string_view digits = rest.substr(colon + 1);
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars takes no sign or spaces, and end must reach the digits' end, so "4222x" and
        // "+4222" fail, and a number too large for unsigned sets ec.
        ok = !digits.empty() && ec == std::errc() && end == digits.data() + digits.size() && port >= 1 && port <= 65535;
    }
    // Without a colon this loops over nothing, and ok is already false.
    for (const char c : rest.substr(0, colon == std::string_view::npos ? 0 : colon))
        ok = ok && c != '@' && c != '/' && c > ' ' && c < 0x7f;
    if (!ok)
        error = "a lobby is given as nats://HOST:PORT, not '" + std::string(url.substr(0, 80)) + "'";
    return ok;
}

} // namespace tarn
