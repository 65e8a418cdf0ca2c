// host_address_test.cpp -- online addresses split at the right colon; what cannot be reached
// refused with the option's name
#include "net/host_address.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// A bare host gets kDefaultPort, and a trailing ":port" is split off. 65535 is accepted as the top
// of the port range.
TEST(HostAddress, JoinValuesSplitIntoHostAndPort)
{
    const struct {
        const char *text, *host;
        uint16_t port;
    } cases[] = {
        { "example.org", "example.org", kDefaultPort },
        { "192.168.1.20:5000", "192.168.1.20", 5000 },
        { "localhost:65535", "localhost", 65535 },
    };
    for (const auto &c : cases) {
        std::string host, error;
        uint16_t port = 0;
        // ASSERT ends the test at the first value that is refused, so the expectations below only
        // ever check a successful parse.
        ASSERT_TRUE(ParseHostAndPort(c.text, host, port, error)) << c.text << ": " << error;
        EXPECT_EQ(host, c.host) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// For the listen form, a bare number is the port alone and the address comes back empty.
// "address:port" fills both.
TEST(HostAddress, ListenValuesSplitIntoAddressAndPort)
{
    const struct {
        const char *text, *address;
        uint16_t port;
    } cases[] = {
        { "5000", "", 5000 },
        { "127.0.0.1:5000", "127.0.0.1", 5000 },
    };
    for (const auto &c : cases) {
        std::string address, error;
        uint16_t port = 0;
        ASSERT_TRUE(ParseListenAddress(c.text, address, port, error)) << c.text << ": " << error;
        EXPECT_EQ(address, c.address) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// IPv6 addresses are recognised whole (never split at one of their own colons) and refused by
// name, since the transport carries IPv4 only; both options word their errors alike.
TEST(HostAddress, RefusedValuesSayWhyWithTheOptionsName)
{
    // `join` chooses which parser runs for the row: true picks ParseHostAndPort, false picks
    // ParseListenAddress. This holds both parsers to the same wording in the same table.
    const struct {
        bool join;
        const char *text, *message;
    } cases[] = {
        { true, "", "--join needs a host name or address" },
        { true, ":5000", "--join needs a host name or address" },
        { true, "host:", "--join: '' is not a port number (1 to 65535)" },
        { true, "host:0", "--join: '0' is not a port number" },
        { true, "host:65536", "--join: '65536' is not a port number" },
        { true, "host:12x", "--join: '12x' is not a port number" },
        { true, "::1", "--join: '::1' is an IPv6 address, and online play runs over IPv4 only" },
        { true, "[::1]:7847", "--join: '::1' is an IPv6 address" },
        { true, "[fe80::1]", "--join: 'fe80::1' is an IPv6 address" },
        { true, "[::1]x", "--join: '[::1]x' is not an address in brackets" },
        { true, "[::1", "--join: '[::1' is not an address in brackets" },
        { true, "[]:5000", "--join needs a host name or address" },
        { false, "", "--host: '' is not a port number" },
        { false, "http", "--host: 'http' is not a port number" },
        { false, "127.0.0.1:99999", "--host: '99999' is not a port number" },
        { false, ":5000", "--host needs a host name or address" },
        { false, "::1", "--host: '::1' is an IPv6 address" },
        { false, "[::1]:7847", "--host: '::1' is an IPv6 address" },
    };
    // Each case gets fresh strings, so an error left over from an earlier case cannot satisfy a
    // later one.
    for (const auto &c : cases) {
        std::string host, error;
        uint16_t port = 0;
        // The out-parameters are not checked on refusal; only the result and the error text are.
        const bool parsed
            = c.join ? ParseHostAndPort(c.text, host, port, error) : ParseListenAddress(c.text, host, port, error);
        EXPECT_FALSE(parsed) << c.text;
        // rfind(message, 0) == 0 holds only when the error begins with the expected text, so an
        // error may carry more after it. For example, "host:0" must give an error starting
        // "--join: '0' is not a port number", and the "(1 to 65535)" range note that follows is
        // left unchecked.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << c.text << ": " << error;
    }
}

} // namespace
} // namespace tarn
