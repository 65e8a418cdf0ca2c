// secure_link.h -- a connection to the other machine over any datagram pipe that first proves, with
// a password-authenticated key exchange, that both sides know the room's secret, then carries the
// match's packets sealed under the agreed key, in order where they must be and resent until
// acknowledged
#pragma once

#include "net/connect_progress.h"
#include "net/cpace.h"
#include "net/datagram_pipe.h"
#include "net/secure_wire.h"
#include "net/transport.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tarn {

// Milliseconds on a clock that only moves forward; tests give one that moves when they say.
using LinkClock = std::function<uint64_t()>;

class SecureLink final : public Transport {
public:
    // `secret` is what both players typed (the room code's secret part); `context` binds the proof
    // to this room and this meeting, and both sides give the same. Without a clock the link reads
    // the system's monotonic clock. Nothing is sent before the first AwaitProof.
    SecureLink(DatagramPipe &pipe, bool hosting, std::string secret, std::string context, LinkClock clock = {});
    SecureLink(const SecureLink &) = delete;
    SecureLink &operator=(const SecureLink &) = delete;

    // The greeting, in steps so that a screen can show the wait: each call works for up to `ms`
    // (0: only what has arrived and what is due), resending this side's messages every 100 ms until
    // the other side answers. Done once the other side has proved it knows the secret and the round
    // trip is measured. Failed with a one-line reason and Failure(): Refused when a complete
    // confirmation does not check out (a wrong secret or context, or an impostor's one guess);
    // Network when no answer comes within `waitMs` of the first call. Datagrams that are not a
    // well-formed greeting message are ignored, so that one forged datagram cannot end it.
    ConnectProgress AwaitProof(uint32_t waitMs, uint32_t ms, std::string &error);
    ConnectFailure Failure() const { return failure; }

    // The round trip in milliseconds: the median of the greeting's pings, then kept current by a
    // ping every second (smoothed). 0 before the greeting is done.
    uint32_t RoundTripMs() const { return roundTrip; }
    // Datagrams dropped since the key was agreed because they were not from the other side as
    // sent: a wrong tag, too short or too long, or a counter already taken (a replay; a duplicate
    // made by the network counts too).
    uint64_t Forged() const { return forged; }

    // 32 bytes that both sides, and nobody else, can make once the greeting is Done: a keyed
    // BLAKE2b of `label` under the agreed key, so that each use (the watched match's key and id)
    // gets a secret of its own. Zeros before the greeting is Done.
    void ExportSecret(std::string_view label, uint8_t out[32]) const;

    // Sends a goodbye after whatever reliable packets are still on their way and waits up to
    // `waitMs` for it to be acknowledged. Closed() is true afterwards.
    void Close(uint32_t waitMs);

    // Packets before the greeting is done or after the link closed, and those over kMaxPacketBytes,
    // are not sent.
    void Send(const uint8_t *data, size_t size, bool reliable) override;
    bool Receive(uint8_t *buffer, size_t capacity, size_t &size) override;
    void Wait(uint32_t ms) override;
    // After this side's Close, the other side's goodbye, 10 s without an authentic datagram, or a
    // greeting that failed.
    bool Closed() const override;

private:
    enum class Phase : uint8_t { Idle, Greeting, Ready, Failed };
    // Reliable packets on their way (this side's) or arrived ahead of their turn (the other's);
    // the receiver takes numbers up to this far ahead, which is as many as the sender keeps.
    static constexpr size_t kReliableSlots = 16;
    static constexpr size_t kPingSlots = 8;
    static constexpr size_t kGreetingPings = 5;

    struct ReliableSlot {
        bool used = false;
        bool goodbye = false;
        uint32_t number = 0;
        uint64_t sentMs = 0;
        size_t size = 0;
        uint8_t bytes[kMaxPacketBytes] = {};
    };
    struct PingSlot {
        bool open = false;
        uint32_t id = 0;
        uint64_t sentMs = 0;
    };
    // What one datagram gave the caller: a payload (pointing into `datagram` or a slot) or nothing.
    struct Delivery {
        bool present = false;
        const uint8_t *data = nullptr;
        size_t size = 0;
    };

    ConnectProgress Fail(ConnectFailure kind, const char *text, std::string &error);
    void SendGreeting();
    void SendSealed(WireKind kind, uint32_t number, const uint8_t *payload, size_t size);
    void SendPing(uint64_t now);
    // Resends what is due and pings; closes the link after the silence.
    void Service();
    Delivery Handle(size_t size);
    void HandleGreeting(const GreetingMessage &message);
    Delivery HandleReliable(const SealedMessage &message);
    void TakeAck(uint32_t ack);
    void TakePong(uint32_t id, uint64_t now);
    bool DeliverHeld(Delivery &delivery);
    bool QueueReliable(const uint8_t *data, size_t size, bool goodbye);
    bool GoodbyeOnItsWay() const;
    static bool Copy(const Delivery &delivery, uint8_t *buffer, size_t capacity, size_t &size);

    DatagramPipe &pipe;
    const bool hosting;
    const std::string secret;
    const std::string context;
    LinkClock clock;

    Phase phase = Phase::Idle;
    ConnectFailure failure = ConnectFailure::None;
    std::string failureText;
    uint64_t greetingStartMs = 0;
    uint64_t greetingSentMs = 0;

    CpaceShare share;
    CpaceKeys keys;
    uint8_t theirPoint[kPointBytes] = {};
    bool keyed = false; // both points are known and the keys derived
    bool proven = false; // the other side has shown it holds the same keys
    bool theyHaveProof = false; // an authentic datagram says the other side has this side's proof
    bool refused = false;

    uint64_t sendCounter = 0;
    ReplayWindow window;
    uint64_t newestUnreliable = 0;
    uint64_t lastHeardMs = 0;
    uint64_t forged = 0;
    bool closed = false;

    ReliableSlot outgoing[kReliableSlots];
    uint32_t nextOutgoing = 0;
    ReliableSlot incoming[kReliableSlots];
    uint32_t nextIncoming = 0;

    PingSlot pings[kPingSlots];
    uint32_t nextPingId = 1;
    uint64_t pingSentMs = 0;
    uint32_t samples[kGreetingPings] = {};
    size_t sampleCount = 0;
    uint32_t roundTrip = 0;

    // One more byte than any datagram of ours, so that a longer one is seen for what it is.
    uint8_t datagram[kMaxDatagramBytes + 1] = {};
    uint8_t sending[kMaxDatagramBytes] = {};
};

} // namespace tarn
