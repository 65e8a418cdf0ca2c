// greeting.cpp -- swapping and comparing the two games' greetings
#include "net/greeting.h"

#include "net/monotonic_ms.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tarn {

namespace {

} // namespace

// Records the kind for Failure() and hands back Failed, so that Await can end with `return
// Fail(...)`.
ConnectProgress Greeting::Fail(ConnectFailure kind, std::string text, std::string &error)
{
    failure = kind;
    error = std::move(text);
    return ConnectProgress::Failed;
}

ConnectProgress Greeting::Await(Transport &transport, const HelloMessage &mine, HelloMessage &theirs, uint32_t waitMs,
    uint32_t ms, std::string &error)
{
    // The greeting goes out only once per Greeting object. `sentAt` marks the start of the whole
    // wait, so every later call measures `waitMs` from the first call.
    if (!sent) {
        uint8_t bytes[kHelloBytes];
        transport.Send(bytes, EncodeHello(mine, bytes), true);
        sent = true;
        sentAt = MonotonicMs();
    }
    const uint64_t deadline = sentAt + waitMs;
    // The step ends at whichever comes first: its own slice or the overall deadline. For example,
    // sent at 1000 with waitMs 5000 and called at 5900 with ms 200, `until` is min(6100, 6000) =
    // 6000.
    const uint64_t until = std::min(MonotonicMs() + ms, deadline);
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    for (;;) {
        if (transport.Closed())
            return Fail(ConnectFailure::Network, "the other machine closed the connection", error);
        if (transport.Receive(buffer, sizeof buffer, size))
            break;
        const uint64_t now = MonotonicMs();
        if (now >= deadline)
            return Fail(ConnectFailure::Network, "the other machine did not answer the handshake", error);
        if (now >= until)
            return ConnectProgress::Waiting;
        // Waits in slices of at most 20 ms so that a closed connection and the deadline are
        // noticed soon after they happen.
        transport.Wait(static_cast<uint32_t>(std::min<uint64_t>(until - now, 20)));
    }
    Packet packet;
    // A reported size larger than the buffer is treated as undecodable rather than read past its
    // end.
    const bool decoded = size <= sizeof buffer && DecodePacket(buffer, size, packet);
    // The inputs travel on a channel of their own: a side that has its greeting may send some
    // before this side has its own. They are sent again, so they can be let go.
    if (decoded && packet.type == PacketType::Inputs)
        return ConnectProgress::Waiting;
    // Anything other than a valid Hello or an Inputs packet ends the handshake as a refusal.
    if (!decoded || packet.type != PacketType::Hello)
        return Fail(ConnectFailure::Refused, "the other side did not greet as tarnholme does", error);
    theirs = packet.hello;
    if (std::strcmp(theirs.version, mine.version) != 0)
        return Fail(ConnectFailure::Refused,
            std::string("the other machine runs tarnholme ") + theirs.version + " and this one " + mine.version
                + ": both need the same version",
            error);
    if (theirs.dataChecksum != mine.dataChecksum)
        return Fail(ConnectFailure::Refused,
            "the other machine's data files differ from these: both need the same game data", error);
    return ConnectProgress::Done;
}

} // namespace tarn
