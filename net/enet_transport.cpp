// enet_transport.cpp -- one ENet connection: channel 0 reliable (handshake, quit), channel 1
// unreliable and sequenced (inputs)
#include "net/enet_transport.h"

#include <enet/enet.h>

#include <charconv>
#include <chrono>
#include <cstring>

namespace tarn {

namespace {

constexpr uint8_t kReliableChannel = 0;
constexpr uint8_t kInputChannel = 1;
constexpr size_t kChannels = 2;

uint64_t MonotonicMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The session ends a silent match after 5 s with its own message; ENet's own timeout is pushed
// past that so the player reads why.
void LeaveTimeoutToTheSession(ENetPeer *peer) { enet_peer_timeout(peer, 0, 8000, 30000); }

} // namespace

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

bool EnetTransport::Host(uint16_t port, const std::string &bindHost, uint32_t waitMs, std::string &error)
{
    if (!initialised) {
        error = "the network library could not start";
        return false;
    }
    ENetAddress address {};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindHost.empty() && enet_address_set_host(&address, bindHost.c_str()) != 0) {
        error = "cannot resolve '" + bindHost + "'";
        return false;
    }
    // One peer slot: a second machine that tries to connect is turned away by ENet itself.
    host = enet_host_create(&address, 1, kChannels, 0, 0);
    if (!host) {
        error = "cannot listen on UDP port " + std::to_string(port) + " (is another game using it?)";
        return false;
    }
    const uint64_t until = MonotonicMs() + waitMs;
    while (!peer && MonotonicMs() < until) {
        ENetEvent event {};
        if (enet_host_service(host, &event, 50) <= 0)
            continue;
        if (event.type == ENET_EVENT_TYPE_CONNECT)
            peer = event.peer;
        else if (event.type == ENET_EVENT_TYPE_RECEIVE)
            enet_packet_destroy(event.packet);
    }
    if (peer)
        LeaveTimeoutToTheSession(peer);
    if (!peer) {
        error = "no opponent joined within " + std::to_string(waitMs / 1000) + " s";
        return false;
    }
    return true;
}

bool EnetTransport::Join(const std::string &hostName, uint16_t port, uint32_t waitMs, std::string &error)
{
    if (!initialised) {
        error = "the network library could not start";
        return false;
    }
    ENetAddress address {};
    if (enet_address_set_host(&address, hostName.c_str()) != 0) {
        error = "cannot resolve '" + hostName + "'";
        return false;
    }
    address.port = port;
    host = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host) {
        error = "cannot open a UDP socket";
        return false;
    }
    ENetPeer *connecting = enet_host_connect(host, &address, kChannels, 0);
    const uint64_t until = MonotonicMs() + waitMs;
    while (!peer && connecting && MonotonicMs() < until) {
        ENetEvent event {};
        if (enet_host_service(host, &event, 50) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT && event.peer == connecting)
                peer = connecting;
            else if (event.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(event.packet);
            else if (event.type == ENET_EVENT_TYPE_DISCONNECT)
                break;
        }
    }
    if (peer) {
        LeaveTimeoutToTheSession(peer);
        // The host counts the connection only once it has this side's acknowledgement, which
        // would otherwise wait for the next service call.
        enet_host_flush(host);
    }
    if (!peer) {
        error = "no game answered at " + hostName + ":" + std::to_string(port);
        return false;
    }
    return true;
}

bool EnetTransport::Handshake(const HelloMessage &mine, HelloMessage &theirs, uint32_t waitMs, std::string &error)
{
    uint8_t bytes[kHelloBytes];
    Send(bytes, EncodeHello(mine, bytes), true);
    const uint64_t until = MonotonicMs() + waitMs;
    uint8_t buffer[kMaxPacketBytes];
    size_t size = 0;
    while (!closed && MonotonicMs() < until) {
        if (!Receive(buffer, sizeof buffer, size)) {
            Wait(20);
            continue;
        }
        Packet packet;
        const bool decoded = size <= sizeof buffer && DecodePacket(buffer, size, packet);
        // The inputs travel on a channel of their own: a side that has its greeting may send
        // some before this side has its own. They are sent again, so they can be let go.
        if (decoded && packet.type == PacketType::Inputs)
            continue;
        if (!decoded || packet.type != PacketType::Hello) {
            error = "the other side did not greet as tarnholme does";
            return false;
        }
        theirs = packet.hello;
        if (std::strcmp(theirs.version, mine.version) != 0) {
            error = std::string("the other machine runs tarnholme ") + theirs.version + " and this one " + mine.version
                + ": both need the same version";
            return false;
        }
        if (theirs.dataChecksum != mine.dataChecksum) {
            error = "the other machine's data files differ from these: both need the same game data";
            return false;
        }
        return true;
    }
    error = closed ? "the other machine closed the connection" : "the other machine did not answer the handshake";
    return false;
}

void EnetTransport::Disconnect(uint32_t waitMs)
{
    if (!peer || closed)
        return;
    enet_peer_disconnect_later(peer, 0);
    const uint64_t until = MonotonicMs() + waitMs;
    while (!closed && MonotonicMs() < until)
        Wait(20);
    if (!closed)
        enet_peer_reset(peer);
    closed = true;
}

void EnetTransport::Send(const uint8_t *data, size_t size, bool reliable)
{
    if (!peer || closed)
        return;
    ENetPacket *packet = enet_packet_create(data, size, reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (packet && enet_peer_send(peer, reliable ? kReliableChannel : kInputChannel, packet) != 0)
        enet_packet_destroy(packet);
    enet_host_flush(host);
}

bool EnetTransport::Service(uint32_t ms)
{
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
    std::memcpy(buffer, pending->data, size < capacity ? size : capacity);
    enet_packet_destroy(pending);
    pending = nullptr;
    return true;
}

void EnetTransport::Wait(uint32_t ms)
{
    if (!pending)
        Service(ms);
}

bool ParseHostAndPort(const std::string &text, std::string &host, uint16_t &port, std::string &error)
{
    const size_t colon = text.rfind(':');
    host = text.substr(0, colon);
    port = kDefaultPort;
    if (colon != std::string::npos) {
        const std::string digits = text.substr(colon + 1);
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (ec != std::errc() || end != digits.data() + digits.size() || value == 0 || value > 65535) {
            error = "'" + digits + "' is not a port number (1 to 65535)";
            return false;
        }
        port = static_cast<uint16_t>(value);
    }
    if (host.empty()) {
        error = "--join needs a host name or address";
        return false;
    }
    return true;
}

} // namespace tarn
