// relay_round_trip.cpp -- what the lobby's relay adds to the round trip: secure links over relay
// pipes through a running lobby, beside secure links over ICE on loopback, each side on a thread of
// its own as on two machines. Run by hand: relay_round_trip nats://HOST:PORT [LINKS]
#include "net/ice/ice_link.h"
#include "net/lobby/lobby_relay_pipe.h"
#include "net/secure_link.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tarn {
namespace {

using Clock = std::chrono::steady_clock;

// Each link times 200 echoes.
constexpr int kEchoes = 200;
constexpr uint32_t kProofWaitMs = 5000;
// An echo that has not come back within a second counts as lost.
constexpr auto kEchoPatience = std::chrono::seconds(1);

// `ok` is set only when both greetings finished and every echo came back.
struct Figures {
    bool ok = false;
    std::string error;
    uint32_t greetingMs = 0; // the host's RoundTripMs once the greeting is done
    double echoMedianUs = 0; // an unreliable packet there and back, timed by the host
};

// Returns 0 for no values; for an even count it takes the upper middle value, so {3, 5, 8, 9}
// gives 8.
double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The joiner's side: its greeting, then every unreliable packet sent straight back, until `stop`.
void Echo(SecureLink &link, std::atomic<bool> &proven, const std::atomic<bool> &stop)
{
    std::string error;
    ConnectProgress progress = ConnectProgress::Waiting;
    // Keeps retrying until the proof finishes or fails, or until the host sets `stop`.
    while (progress == ConnectProgress::Waiting && !stop)
        progress = link.AwaitProof(kProofWaitMs, 5, error);
    // The host reads this flag before it starts timing.
    proven = progress == ConnectProgress::Done;
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    // Each unreliable packet is sent straight back as unreliable until `stop` is set.
    while (!stop) {
        link.Wait(5);
        while (link.Receive(buffer, sizeof buffer, size))
            link.Send(buffer, size, false);
    }
}

// The host's side of one link over `hostPipe` and `joinerPipe`.
Figures Measure(DatagramPipe &hostPipe, DatagramPipe &joinerPipe, const std::string &context)
{
    Figures figures;
    // Both ends share the same tag and context; the meeting string serves as the context.
    SecureLink host(hostPipe, true, "2MX", context);
    SecureLink joiner(joinerPipe, false, "2MX", context);
    std::atomic<bool> joinerProven { false }, stop { false };
    // std::ref and std::cref keep the thread from copying the link and the flags, so both threads
    // share them.
    std::thread other(Echo, std::ref(joiner), std::ref(joinerProven), std::cref(stop));

    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = host.AwaitProof(kProofWaitMs, 5, figures.error);
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    // The joiner's own pings are answered while it finishes.
    for (const auto until = Clock::now() + std::chrono::seconds(5); !joinerProven && Clock::now() < until;) {
        host.Wait(5);
        // What arrives here is discarded; the receive only lets the host answer the joiner.
        host.Receive(buffer, sizeof buffer, size);
    }
    // Echoes are timed only when both sides have proven themselves.
    if (progress == ConnectProgress::Done && joinerProven) {
        figures.greetingMs = host.RoundTripMs();
        std::vector<double> echoes;
        uint8_t packet[40] = {};
        for (int i = 0; i < kEchoes; ++i) {
            // The index goes into the first bytes, so an echo from an earlier, late packet cannot
            // match this one.
            std::memcpy(packet, &i, sizeof i);
            const auto sent = Clock::now();
            host.Send(packet, sizeof packet, false);
            bool back = false;
            while (!back && Clock::now() - sent < kEchoPatience) {
                host.Wait(5);
                while (host.Receive(buffer, sizeof buffer, size))
                    back = back || (size == sizeof packet && std::memcmp(buffer, packet, size) == 0);
            }
            if (back)
                echoes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
        }
        figures.echoMedianUs = Median(echoes);
        // Even one lost echo marks the link as failed, with the count of lost echoes in the error.
        figures.ok = echoes.size() == kEchoes;
        if (!figures.ok)
            figures.error = std::to_string(kEchoes - echoes.size()) + " echoes lost";
    } else if (figures.error.empty()) {
        figures.error = "the joiner's greeting did not finish";
    }
    // The echo thread keeps answering until this flag is set, and it must be joined before the
    // links go out of scope.
    stop = true;
    other.join();
    return figures;
}

// Builds 13 characters with a space at index 4, so four characters, a space and eight characters;
// the 30 letters leave out 0, 1, I, L, O and U.
std::string FreshMeeting(std::mt19937 &random)
{
    constexpr std::string_view letters = "23456789ABCDEFGHJKMNPQRSTVWXYZ";
    std::string meeting;
    for (int i = 0; i < 13; ++i)
        meeting += i == 4 ? ' ' : letters[random() % letters.size()];
    return meeting;
}

Figures OverRelay(const std::string &lobby, const std::string &meeting)
{
    LobbyRelayPipe host, joiner;
    Figures figures;
    // If either Open fails, `ok` stays false and the error explains why.
    if (!host.Open(lobby, meeting, true, figures.error) || !joiner.Open(lobby, meeting, false, figures.error))
        return figures;
    return Measure(host, joiner, meeting);
}

bool Gather(IceLink &link, bool controlling, std::string &error)
{
    // Only the loopback address is used, so the ICE link never leaves the machine.
    link.UseOnlyLocalAddress("127.0.0.1");
    if (!link.Start(controlling, {}, error))
        return false;
    // At most 100 waits of 50 each before giving up.
    for (int step = 0; step < 100; ++step) {
        const ConnectProgress progress = link.AwaitGathering(50, error);
        if (progress != ConnectProgress::Waiting)
            return progress == ConnectProgress::Done;
    }
    error = "gathering did not end";
    return false;
}

Figures OverIce(const std::string &meeting)
{
    IceLink host, joiner;
    Figures figures;
    // Each side's description reaches the other only after both have gathered.
    if (!Gather(host, true, figures.error) || !Gather(joiner, false, figures.error)
        || !host.SetRemoteDescription(joiner.LocalDescription(), figures.error)
        || !joiner.SetRemoteDescription(host.LocalDescription(), figures.error))
        return figures;
    ConnectProgress a = ConnectProgress::Waiting, b = ConnectProgress::Waiting;
    // Both ends run on this thread, so each still-waiting end is polled in turn until neither is
    // waiting.
    while (a == ConnectProgress::Waiting || b == ConnectProgress::Waiting) {
        if (a == ConnectProgress::Waiting)
            a = host.AwaitConnection(5000, 10, figures.error);
        if (b == ConnectProgress::Waiting)
            b = joiner.AwaitConnection(5000, 10, figures.error);
    }
    // If either connection fails, the figures are returned with `ok` still false.
    if (a != ConnectProgress::Done || b != ConnectProgress::Done)
        return figures;
    return Measure(host, joiner, meeting);
}

void Report(const char *path, const std::vector<Figures> &links)
{
    std::vector<double> greeting, echo;
    for (const Figures &figures : links) {
        if (!figures.ok) {
            // A failed link is reported and left out of the medians and the range.
            std::printf("%s: a link failed: %s\n", path, figures.error.c_str());
            continue;
        }
        greeting.push_back(figures.greetingMs);
        echo.push_back(figures.echoMedianUs);
    }
    std::printf("%-6s %zu links: RoundTripMs median %.0f ms (each:", path, greeting.size(), Median(greeting));
    for (const double ms : greeting)
        std::printf(" %.0f", ms);
    std::printf("); echo of a 40-byte packet, median of the links' medians %.0f us (range %.0f-%.0f us)\n",
        Median(echo), echo.empty() ? 0 : *std::min_element(echo.begin(), echo.end()),
        echo.empty() ? 0 : *std::max_element(echo.begin(), echo.end()));
}

} // namespace
} // namespace tarn

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: relay_round_trip nats://HOST:PORT [LINKS]\n");
        return 2;
    }
    const std::string lobby = argv[1];
    // Defaults to 9 links; a count that is not a number, or is below 1, becomes 1.
    const int links = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    // A fresh seed gives each run new meeting names.
    std::mt19937 random(std::random_device {}());
    std::vector<tarn::Figures> relay, ice;
    for (int i = 0; i < links; ++i) {
        // Relay and ICE links alternate, so both see the same conditions over time.
        relay.push_back(tarn::OverRelay(lobby, tarn::FreshMeeting(random)));
        ice.push_back(tarn::OverIce(tarn::FreshMeeting(random)));
    }
    tarn::Report("relay", relay);
    tarn::Report("ice", ice);
    return 0;
}
