// host_address.h -- the addresses of online play as a player types them: HOST[:PORT] to join,
// [ADDRESS:]PORT to host
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The port a host listens on when none is given (UDP).
constexpr uint16_t kDefaultPort = 7847;
// The port STUN servers and TURN relays answer on when none is given (UDP).
constexpr uint16_t kStunPort = 3478;

// Splits a --join value: "HOST", "HOST:PORT", or an IPv6 address bare or in brackets ("::1",
// "[::1]:7847"), the port defaulting to kDefaultPort. False with a one-line `error` for an empty
// host, a bad port, or an address the transport cannot reach (see CheckHostAddress).
bool ParseHostAndPort(std::string_view text, std::string &host, uint16_t &port, std::string &error);

// Splits the address of a server the game reaches (a relay, say) as ParseHostAndPort does, the
// port defaulting to `defaultPort` and messages naming `option`.
bool ParseServerAddress(std::string_view text, std::string_view option, uint16_t defaultPort, std::string &host,
    uint16_t &port, std::string &error);

// Splits a --host value: "PORT" (every interface: `address` empty), "ADDRESS:PORT", or an IPv6
// address as for --join. False with a one-line `error` as ParseHostAndPort.
bool ParseListenAddress(std::string_view text, std::string &address, uint16_t &port, std::string &error);

// Refuses a host name or address that the transport cannot use: an empty one, and an IPv6 address
// (the network library carries IPv4 only). `option` names the option in the message.
bool CheckHostAddress(std::string_view host, std::string_view option, std::string &error);

} // namespace tarn
