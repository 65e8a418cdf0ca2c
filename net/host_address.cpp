// host_address.cpp -- splitting online addresses at the right colon, and refusing what ENet
// cannot reach
#include "net/host_address.h"

#include <charconv>

namespace tarn {

namespace {

bool ParsePort(std::string_view digits, std::string_view option, uint16_t &port, std::string &error)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
        error = std::string(option) + ": '" + std::string(digits) + "' is not a port number (1 to 65535)";
        return false;
    }
    port = static_cast<uint16_t>(value);
    return true;
}

// Splits "HOST[:PORT]" where an IPv6 address holds colons of its own: in brackets the port
// follows the closing one; bare, the whole text is the address (a port cannot be told from its
// last group). `hasPort` says whether a port was written.
bool SplitAddress(std::string_view text, std::string_view &host, std::string_view &port, bool &hasPort,
    std::string_view option, std::string &error)
{
    hasPort = false;
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        if (close == std::string_view::npos || (close + 1 < text.size() && text[close + 1] != ':')) {
            error
                = std::string(option) + ": '" + std::string(text) + "' is not an address in brackets ([ADDRESS]:PORT)";
            return false;
        }
        host = text.substr(1, close - 1);
        hasPort = close + 1 < text.size();
        port = hasPort ? text.substr(close + 2) : std::string_view();
        return true;
    }
    const size_t colon = text.find(':');
    if (colon != std::string_view::npos && text.find(':', colon + 1) == std::string_view::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        hasPort = true;
        return true;
    }
    host = text;
    return true;
}

} // namespace

bool CheckHostAddress(std::string_view host, std::string_view option, std::string &error)
{
    if (host.empty()) {
        error = std::string(option) + " needs a host name or address";
        return false;
    }
    // ENet 1.3 (Debian's) keeps an address in 32 bits: an IPv6 one would only fail later as a
    // name that does not resolve, which tells the player nothing.
    if (host.find(':') != std::string_view::npos || host.front() == '[') {
        error = std::string(option) + ": '" + std::string(host)
            + "' is an IPv6 address, and online play runs over IPv4 only: give an IPv4 address or a host name";
        return false;
    }
    return true;
}

bool ParseServerAddress(std::string_view text, std::string_view option, uint16_t defaultPort, std::string &host,
    uint16_t &port, std::string &error)
{
    std::string_view hostPart, portPart;
    bool hasPort = false;
    if (!SplitAddress(text, hostPart, portPart, hasPort, option, error))
        return false;
    port = defaultPort;
    if ((hasPort && !ParsePort(portPart, option, port, error)) || !CheckHostAddress(hostPart, option, error))
        return false;
    host = hostPart;
    return true;
}

bool ParseHostAndPort(std::string_view text, std::string &host, uint16_t &port, std::string &error)
{
    return ParseServerAddress(text, "--join", kDefaultPort, host, port, error);
}

bool ParseListenAddress(std::string_view text, std::string &address, uint16_t &port, std::string &error)
{
    std::string_view hostPart, portPart;
    bool hasPort = false;
    if (!SplitAddress(text, hostPart, portPart, hasPort, "--host", error))
        return false;
    // A lone word is the port: "--host 5000" listens on every interface.
    if (!hasPort && hostPart.find(':') == std::string_view::npos) {
        address.clear();
        return ParsePort(hostPart, "--host", port, error);
    }
    port = kDefaultPort;
    if ((hasPort && !ParsePort(portPart, "--host", port, error)) || !CheckHostAddress(hostPart, "--host", error))
        return false;
    address = hostPart;
    return true;
}

} // namespace tarn
