// local_addresses.cpp -- the interfaces' IPv4 addresses from getifaddrs
#include "net/local_addresses.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace tarn {

std::vector<std::string> LocalIpv4Addresses()
{
    std::vector<std::string> addresses;
    ifaddrs *interfaces = nullptr;
    // When getifaddrs fails there is no list to free, so the empty vector is returned before
    // freeifaddrs.
    if (getifaddrs(&interfaces) != 0)
        return addresses;
    for (const ifaddrs *at = interfaces; at; at = at->ifa_next) {
        // Entries without an address, non-IPv4 families, interfaces that are down and loopback are
        // skipped.
        if (!at->ifa_addr || at->ifa_addr->sa_family != AF_INET || !(at->ifa_flags & IFF_UP)
            || (at->ifa_flags & IFF_LOOPBACK))
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto *ipv4 = reinterpret_cast<const sockaddr_in *>(at->ifa_addr);
        // An address inet_ntop cannot format is left out rather than added empty.
        if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text))
            addresses.emplace_back(text);
    }
    freeifaddrs(interfaces);
    return addresses;
}

} // namespace tarn
