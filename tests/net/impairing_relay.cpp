// impairing_relay.cpp -- a UDP relay on loopback between a joining game and a hosting one that
// delays, drops, duplicates and reorders packets, for online play's tests and real-time runs
//
// Usage: impairing_relay LISTEN_PORT HOST_PORT [--seed N] [--delay MS] [--jitter MS] [--loss PCT]
//                        [--duplicate PCT] [--reorder PCT] [--lifetime S]
// The joiner connects to 127.0.0.1:LISTEN_PORT; every packet goes on to 127.0.0.1:HOST_PORT and
// the answers come back. Which packets are lost, doubled or held back, and each one's delay,
// come from the seed, packet by packet in each direction. The relay ends by itself after
// --lifetime seconds (default 120) or 10 s after the last packet.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
    uint16_t listenPort = 0, hostPort = 0;
    uint32_t seed = 1;
    int delayMs = 0, jitterMs = 0, lossPercent = 0, duplicatePercent = 0, reorderPercent = 0;
    int lifetimeS = 120;
};

struct Held {
    Clock::time_point due;
    int direction; // 0: joiner to host, 1: host to joiner
    std::vector<uint8_t> bytes;
};

struct Direction {
    uint32_t random = 1;
    uint64_t packets = 0, lost = 0, doubled = 0, reordered = 0;
    std::vector<uint8_t> heldBack; // a packet that waits for the next one to overtake it
    bool holding = false;

    uint32_t Next()
    {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        return random;
    }
};

sockaddr_in Loopback(uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool ParseArgs(int argc, char **argv, Settings &s)
{
    if (argc < 3)
        return false;
    s.listenPort = static_cast<uint16_t>(std::atoi(argv[1]));
    s.hostPort = static_cast<uint16_t>(std::atoi(argv[2]));
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (key == "--seed")
            s.seed = static_cast<uint32_t>(value) | 1u;
        else if (key == "--delay")
            s.delayMs = value;
        else if (key == "--jitter")
            s.jitterMs = value;
        else if (key == "--loss")
            s.lossPercent = value;
        else if (key == "--duplicate")
            s.duplicatePercent = value;
        else if (key == "--reorder")
            s.reorderPercent = value;
        else if (key == "--lifetime")
            s.lifetimeS = value;
        else
            return false;
    }
    return s.listenPort != 0 && s.hostPort != 0;
}

} // namespace

int main(int argc, char **argv)
{
    Settings s;
    if (!ParseArgs(argc, argv, s)) {
        std::fprintf(stderr,
            "usage: impairing_relay LISTEN_PORT HOST_PORT [--seed N] [--delay MS] [--jitter MS] "
            "[--loss PCT] [--duplicate PCT] [--reorder PCT] [--lifetime S]\n");
        return 2;
    }
    const int joinerSide = socket(AF_INET, SOCK_DGRAM, 0), hostSide = socket(AF_INET, SOCK_DGRAM, 0);
    const sockaddr_in listen = Loopback(s.listenPort), host = Loopback(s.hostPort);
    if (joinerSide < 0 || hostSide < 0
        || bind(joinerSide, reinterpret_cast<const sockaddr *>(&listen), sizeof listen) != 0) {
        std::perror("impairing_relay: cannot listen");
        return 1;
    }
    const sockaddr_in hostSideAddress = Loopback(0);
    bind(hostSide, reinterpret_cast<const sockaddr *>(&hostSideAddress), sizeof hostSideAddress);
    sockaddr_in joiner {};
    bool joinerKnown = false;
    Direction directions[2];
    directions[0].random = s.seed;
    directions[1].random = s.seed * 2654435761u | 1u;
    std::vector<Held> held;
    const Clock::time_point start = Clock::now();
    Clock::time_point lastPacket = start;
    std::vector<uint8_t> buffer(65536);

    auto schedule = [&](int direction, std::vector<uint8_t> bytes) {
        Direction &d = directions[direction];
        int delay = s.delayMs;
        if (s.jitterMs > 0)
            delay += static_cast<int>(d.Next() % static_cast<uint32_t>(2 * s.jitterMs + 1)) - s.jitterMs;
        held.push_back(
            { Clock::now() + std::chrono::milliseconds(delay < 0 ? 0 : delay), direction, std::move(bytes) });
    };
    auto arrive = [&](int direction, std::vector<uint8_t> bytes) {
        Direction &d = directions[direction];
        ++d.packets;
        if (static_cast<int>(d.Next() % 100) < s.lossPercent) {
            ++d.lost;
            return;
        }
        const bool twice = static_cast<int>(d.Next() % 100) < s.duplicatePercent;
        if (!d.holding && static_cast<int>(d.Next() % 100) < s.reorderPercent) {
            // Held back until the next packet of this direction has gone ahead of it.
            ++d.reordered;
            d.heldBack = std::move(bytes);
            d.holding = true;
            return;
        }
        if (twice) {
            ++d.doubled;
            schedule(direction, bytes);
        }
        schedule(direction, std::move(bytes));
        if (d.holding) {
            d.holding = false;
            schedule(direction, std::move(d.heldBack));
        }
    };

    for (;;) {
        const Clock::time_point now = Clock::now();
        if (now - start > std::chrono::seconds(s.lifetimeS) || now - lastPacket > std::chrono::seconds(10))
            break;
        // Send everything that is due, in order of due time.
        for (size_t i = 0; i < held.size();) {
            if (held[i].due > now) {
                ++i;
                continue;
            }
            const Held &h = held[i];
            if (h.direction == 0)
                sendto(hostSide, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&host),
                    sizeof host);
            else if (joinerKnown)
                sendto(joinerSide, h.bytes.data(), h.bytes.size(), 0, reinterpret_cast<const sockaddr *>(&joiner),
                    sizeof joiner);
            held.erase(held.begin() + static_cast<long>(i));
        }
        pollfd fds[2] = { { joinerSide, POLLIN, 0 }, { hostSide, POLLIN, 0 } };
        if (poll(fds, 2, 1) <= 0)
            continue;
        for (int side = 0; side < 2; ++side) {
            if (!(fds[side].revents & POLLIN))
                continue;
            sockaddr_in from {};
            socklen_t fromLength = sizeof from;
            const ssize_t size = recvfrom(
                fds[side].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (size < 0)
                continue;
            if (side == 0) {
                // Only loopback joiners; the first one is the joiner from then on.
                if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
                    continue;
                if (!joinerKnown) {
                    joiner = from;
                    joinerKnown = true;
                } else if (from.sin_port != joiner.sin_port) {
                    continue;
                }
            } else if (from.sin_port != host.sin_port || from.sin_addr.s_addr != host.sin_addr.s_addr) {
                continue;
            }
            lastPacket = Clock::now();
            arrive(side, std::vector<uint8_t>(buffer.begin(), buffer.begin() + size));
        }
    }
    for (int d = 0; d < 2; ++d)
        std::fprintf(stderr, "impairing_relay: %s: %llu packets, %llu lost, %llu doubled, %llu held back\n",
            d == 0 ? "joiner to host" : "host to joiner", static_cast<unsigned long long>(directions[d].packets),
            static_cast<unsigned long long>(directions[d].lost), static_cast<unsigned long long>(directions[d].doubled),
            static_cast<unsigned long long>(directions[d].reordered));
    close(joinerSide);
    close(hostSide);
    return 0;
}
