// enet_transport.cpp -- one ENet connection: channel 0 reliable (handshake, quit), channel 1
// unreliable and sequenced (inputs)
#include "net/enet_transport.h"

#include "net/monotonic_ms.h"

#include <enet/enet.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>

namespace tarn {

namespace {

// Reliable packets travel on channel 0 and inputs on channel 1; both hosts and every connection
// open kChannels.
constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kInputChannel = 1;
constexpr size_t kChannels = 2;

// The session ends a silent match after 5 s with its own message; ENet's own timeout is pushed
// past that so the player reads why.
void LeaveTimeoutToTheSession(ENetPeer *peer) { enet_peer_timeout(peer, 0, 8000, 30000); }

// The system's reason a socket could not be bound, with what it means for the player in the two
// common cases.
std::string BindFailureReason(int code)
{
    // errno 0 here means the create failed without setting it.
    if (code == 0)
        return "the system gave no reason";
    std::string reason = std::generic_category().message(code);
    if (code == EADDRINUSE)
        reason += " (another program is using that port)";
    else if (code == EADDRNOTAVAIL)
        reason += " (that address is not one of this machine's)";
    return reason;
}

} // namespace

// Listen and StartJoin refuse when the library did not start, and the destructor deinitialises it
// only if it did.
EnetTransport::EnetTransport() { initialised = enet_initialize() == 0; }

EnetTransport::~EnetTransport()
{
    if (pending)
        enet_packet_destroy(pending);
    if (host)
        enet_host_destroy(host);
    if (initialised)
        enet_deinitialize();
}

// Records the kind for the caller and moves the text into `error`. It always returns false, so
// callers can return its result.
bool EnetTransport::Fail(ConnectFailure kind, std::string text, std::string &error)
{
    failure = kind;
    error = std::move(text);
    return false;
}

bool EnetTransport::Listen(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error)
{
    if (!initialised)
        return Fail(ConnectFailure::Local, "the network library could not start", error);
    ENetAddress address {};
    address.host = ENET_HOST_ANY;
    address.port = port;
    const std::string where = (bindHost.empty() ? "" : bindHost + " ") + "UDP port " + std::to_string(port);
    if (!bindHost.empty()) {
        if (!CheckHostAddress(bindHost, "--host", error))
            return Fail(ConnectFailure::Local, error, error);
        if (enet_address_set_host(&address, bindHost.c_str()) != 0)
            return Fail(ConnectFailure::Local, "cannot resolve '" + bindHost + "'", error);
    }
    // One peer slot: a second machine that tries to connect is turned away by ENet itself.
    errno = 0;
    host = enet_host_create(&address, 1, kChannels, 0, 0);
    if (!host)
        return Fail(ConnectFailure::Local, "cannot listen on " + where + ": " + BindFailureReason(errno), error);
    peerWaitMs = waitMs;
    // The deadline is counted from here, so every later AwaitPeer step shares one wait.
    peerDeadline = MonotonicMs() + waitMs;
    // Seconds round down: a waitMs of 1500 reads "1 s".
    peerMissing = "no opponent joined within " + std::to_string(waitMs / 1000) + " s";
    return true;
}

bool EnetTransport::StartJoin(const std::string &hostName, uint16_t port, uint32_t waitMs, std::string &error)
{
    if (!initialised)
        return Fail(ConnectFailure::Local, "the network library could not start", error);
    if (!CheckHostAddress(hostName, "--join", error))
        return Fail(ConnectFailure::Local, error, error);
    ENetAddress address {};
    if (enet_address_set_host(&address, hostName.c_str()) != 0)
        return Fail(ConnectFailure::Network, "cannot resolve '" + hostName + "'", error);
    address.port = port;
    // A null address lets the system pick the local port.
    host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host)
        return Fail(ConnectFailure::Local, "cannot open a UDP socket", error);
    // Kept so AwaitPeer accepts only the connection this request opened.
    connecting = enet_host_connect(host, &address, kChannels, 0);
    if (!connecting)
        return Fail(ConnectFailure::Local, "cannot ask " + hostName + " for a connection", error);
    peerWaitMs = waitMs;
    peerDeadline = MonotonicMs() + waitMs;
    peerMissing = "no game answered at " + hostName + ":" + std::to_string(port);
    return true;
}

uint32_t EnetTransport::PeerWaitLeftMs() const
{
    const uint64_t now = MonotonicMs();
    // Reports 0 once a peer is there or the deadline has passed.
    return peer || now >= peerDeadline ? 0 : static_cast<uint32_t>(peerDeadline - now);
}

ConnectProgress EnetTransport::AwaitPeer(uint32_t ms, std::string &error)
{
    if (peer)
        return ConnectProgress::Done;
    if (!host) {
        Fail(ConnectFailure::Local, "nothing is listening or joining", error);
        return ConnectProgress::Failed;
    }
    // Only StartJoin sets `connecting`, so it tells a joiner from a host.
    const bool joining = connecting != nullptr;
    const uint64_t until = std::min(MonotonicMs() + ms, peerDeadline);
    bool turnedAway = false;
    // Even a step given no time looks at what has arrived.
    uint64_t now = MonotonicMs();
    do {
        ENetEvent event {};
        // Waits in slices of at most 50 ms: 120 ms left gives 50, 50, then 20. Once past `until`,
        // a slice is 0.
        const uint32_t slice = static_cast<uint32_t>(until > now ? std::min<uint64_t>(until - now, 50) : 0);
        if (enet_host_service(host, &event, slice) > 0) {
            // A host takes any connection, while a joiner takes only its own request. Packets
            // arriving before then are dropped.
            if (event.type == ENET_EVENT_TYPE_CONNECT && (!joining || event.peer == connecting))
                peer = event.peer;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT && joining)
                turnedAway = true; // the host has its opponent, or is gone
        }
        now = MonotonicMs();
    } while (!peer && !turnedAway && now < until);
    if (peer) {
        LeaveTimeoutToTheSession(peer);
        // The host counts a joiner's connection only once it has the joiner's acknowledgement,
        // which would otherwise wait for the next service call.
        if (joining)
            enet_host_flush(host);
        return ConnectProgress::Done;
    }
    // Waiting means this step's time ran out but the overall deadline has not.
    if (!turnedAway && MonotonicMs() < peerDeadline)
        return ConnectProgress::Waiting;
    Fail(ConnectFailure::Network, peerMissing, error);
    return ConnectProgress::Failed;
}

bool EnetTransport::Host(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error)
{
    // Blocks until an opponent joins or the wait fails.
    return Listen(port, bindHost, waitMs, error) && PeerArrives(waitMs, error);
}

bool EnetTransport::Join(const std::string &hostName, uint16_t port, uint32_t waitMs, std::string &error)
{
    return StartJoin(hostName, port, waitMs, error) && PeerArrives(waitMs, error);
}

// Each AwaitPeer call is capped by peerDeadline, which reports Failed once the deadline has
// passed, so the loop ends by then.
bool EnetTransport::PeerArrives(uint32_t waitMs, std::string &error)
{
    ConnectProgress progress = ConnectProgress::Waiting;
    while (progress == ConnectProgress::Waiting)
        progress = AwaitPeer(waitMs, error);
    return progress == ConnectProgress::Done;
}

void EnetTransport::Disconnect(uint32_t waitMs)
{
    if (!peer || closed)
        return;
    // Lets queued packets leave first. Service sets `closed` on the peer's disconnect event,
    // polled here in 20 ms waits. Without that event within waitMs, the peer is reset.
    enet_peer_disconnect_later(peer, 0);
    const uint64_t until = MonotonicMs() + waitMs;
    while (!closed && MonotonicMs() < until)
        Wait(20);
    if (!closed)
        enet_peer_reset(peer);
    // Set either way, so Send and Receive stop using the peer from now on.
    closed = true;
}

void EnetTransport::Send(const uint8_t *data, size_t size, bool reliable)
{
    if (!peer || closed)
        return;
    ENetPacket *packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    // If ENet does not take the packet, it is destroyed here.
    if (packet && enet_peer_send(peer, reliable ? kReliableChannel : kInputChannel, packet) != 0)
        enet_packet_destroy(packet);
    // Sends at once instead of at the next service call.
    enet_host_flush(host);
}

bool EnetTransport::Service(uint32_t ms)
{
    // At most one packet is held. Until Receive takes it, Service does nothing and later events
    // stay queued in ENet.
    if (!host || pending)
        return false;
    ENetEvent event {};
    if (enet_host_service(host, &event, ms) <= 0)
        return false;
    switch (event.type) {
    case ENET_EVENT_TYPE_RECEIVE:
        // Only the connected peer is listened to; anything else is thrown away unread.
        if (event.peer == peer && !closed)
            pending = event.packet;
        else
            enet_packet_destroy(event.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (event.peer == peer)
            closed = true;
        break;
    case ENET_EVENT_TYPE_CONNECT:
        // A connection from any machine other than the peer is dropped at once.
        if (event.peer != peer)
            enet_peer_reset(event.peer);
        break;
    default:
        break;
    }
    return true;
}

bool EnetTransport::Receive(uint8_t *buffer, size_t capacity, size_t &size)
{
    // Every event queued so far is looked at, but no waiting.
    while (!pending && Service(0)) { }
    if (!pending)
        return false;
    size = pending->dataLength;
    // Copies at most `capacity` bytes, but `size` reports the whole length: a 300-byte packet into
    // a 256-byte buffer copies 256 and gives 300.
    std::memcpy(buffer, pending->data, size < capacity ? size : capacity);
    enet_packet_destroy(pending);
    pending = nullptr;
    return true;
}

void EnetTransport::Wait(uint32_t ms)
{
    // Waits only when no packet is already held; otherwise it returns at once.
    if (!pending)
        Service(ms);
}

} // namespace tarn
