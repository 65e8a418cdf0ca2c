// local_addresses.h -- the addresses other machines may reach this one at, for the host to tell
// the player who is joining
#pragma once

#include <string>
#include <vector>

namespace tarn {

// This machine's IPv4 addresses on its network interfaces that are up, loopback left out, in the
// order the system lists them; empty when it has none or cannot say.
std::vector<std::string> LocalIpv4Addresses();

} // namespace tarn
