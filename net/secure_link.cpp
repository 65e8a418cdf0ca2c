// secure_link.cpp -- the greeting (CPace, key confirmation, round trip), then sealed datagrams with
// a replay window, sequenced unreliable packets and a resent, ordered reliable stream
#include "net/secure_link.h"

#include "net/monotonic_ms.h"

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace tarn {

namespace {

// Greeting messages and reliable packets go again after this long without an answer; it is also
// the spacing of the greeting's pings when an answer is slow.
constexpr uint64_t kResendMs = 100;
// During the match one small ping a second keeps the round trip current and the link alive.
constexpr uint64_t kMatchPingMs = 1000;
constexpr uint64_t kSilenceMs = 10000;
// The longest a wait inside the link lasts before it looks at its timers again.
constexpr uint32_t kWaitSliceMs = 20;

uint32_t Median(uint32_t *values, size_t count)
{
    std::sort(values, values + count);
    return values[count / 2];
}

} // namespace

SecureLink::SecureLink(DatagramPipe &pipe, bool hosting, std::string secret, std::string context, LinkClock clock)
    : pipe(pipe)
    , hosting(hosting)
    , secret(std::move(secret))
    , context(std::move(context))
    , clock(clock ? std::move(clock) : LinkClock(MonotonicMs))
{
}

ConnectProgress SecureLink::Fail(ConnectFailure kind, const char *text, std::string &error)
{
    phase = Phase::Failed;
    failure = kind;
    failureText = text;
    error = failureText;
    return ConnectProgress::Failed;
}

ConnectProgress SecureLink::AwaitProof(uint32_t waitMs, uint32_t ms, std::string &error)
{
    if (phase == Phase::Ready)
        return ConnectProgress::Done;
    if (phase == Phase::Failed) {
        error = failureText;
        return ConnectProgress::Failed;
    }
    uint64_t now = clock();
    if (phase == Phase::Idle) {
        if (sodium_init() < 0 || !MakeCpaceShare(secret, context, share))
            return Fail(ConnectFailure::Local, "the cryptography library could not start", error);
        phase = Phase::Greeting;
        greetingStartMs = now;
        SendGreeting();
    }
    const uint64_t until = now + ms;
    for (;;) {
        size_t size = 0;
        while (!refused && phase == Phase::Greeting && pipe.ReceiveDatagram(datagram, sizeof datagram, size))
            Handle(size);
        if (refused)
            return Fail(ConnectFailure::Refused, "the other machine does not know the room's code", error);
        if (phase == Phase::Failed) {
            error = failureText;
            return ConnectProgress::Failed;
        }
        if (proven && sampleCount == kGreetingPings) {
            phase = Phase::Ready;
            roundTrip = Median(samples, sampleCount);
            lastHeardMs = pingSentMs = clock();
            return ConnectProgress::Done;
        }
        now = clock();
        if (now - greetingStartMs >= waitMs)
            return Fail(ConnectFailure::Network, "the other machine did not answer the greeting", error);
        Service();
        if (now >= until)
            return ConnectProgress::Waiting;
        pipe.WaitDatagram(static_cast<uint32_t>(std::min<uint64_t>(until - now, kWaitSliceMs)));
    }
}

// The tags of the match's datagrams are 16-byte BLAKE2b outputs under the same key; BLAKE2b takes
// the output length into its parameters, so a 32-byte export has nothing in common with any tag.
void SecureLink::ExportSecret(std::string_view label, uint8_t out[32]) const
{
    if (phase != Phase::Ready) {
        std::memset(out, 0, 32);
        return;
    }
    crypto_generichash(out, 32, reinterpret_cast<const unsigned char *>(label.data()), label.size(), keys.packets.bytes,
        sizeof keys.packets.bytes);
}

// Until the other side shows it has this side's proof, the share (or, once the keys are agreed,
// the confirmation, which carries the share too) goes again every kResendMs: either may be lost.
void SecureLink::SendGreeting()
{
    uint8_t bytes[kConfirmBytes];
    size_t size = 0;
    if (keyed)
        size = EncodeConfirm(hosting, share.point, hosting ? keys.confirmFromHost : keys.confirmFromJoiner, bytes);
    else
        size = EncodeShare(hosting, share.point, bytes);
    pipe.SendDatagram(bytes, size);
    greetingSentMs = clock();
}

void SecureLink::SendSealed(WireKind kind, uint32_t number, const uint8_t *payload, size_t size)
{
    SealedMessage m;
    m.kind = kind;
    m.fromHost = hosting;
    m.counter = ++sendCounter;
    m.ack = nextIncoming;
    m.number = number;
    m.payload = payload;
    m.payloadSize = size;
    const size_t sealed = Seal(m, keys.packets, sending);
    if (sealed)
        pipe.SendDatagram(sending, sealed);
}

void SecureLink::SendPing(uint64_t now)
{
    PingSlot &slot = pings[nextPingId % kPingSlots];
    slot = { true, nextPingId, now };
    SendSealed(WireKind::Ping, nextPingId++, nullptr, 0);
    pingSentMs = now;
}

void SecureLink::Service()
{
    const uint64_t now = clock();
    if (phase == Phase::Greeting) {
        if (!theyHaveProof && now - greetingSentMs >= kResendMs)
            SendGreeting();
        // The greeting's pings go one after another, or every kResendMs when one is slow or lost.
        const bool waiting = std::any_of(pings, pings + kPingSlots, [](const PingSlot &p) { return p.open; });
        if (proven && sampleCount < kGreetingPings && (!waiting || now - pingSentMs >= kResendMs))
            SendPing(now);
        return;
    }
    if (phase != Phase::Ready || closed)
        return;
    if (now - lastHeardMs > kSilenceMs) {
        closed = true;
        return;
    }
    for (ReliableSlot &slot : outgoing) {
        if (slot.used && now - slot.sentMs >= kResendMs) {
            slot.sentMs = now;
            SendSealed(slot.goodbye ? WireKind::Goodbye : WireKind::Reliable, slot.number, slot.bytes, slot.size);
        }
    }
    if (now - pingSentMs >= kMatchPingMs)
        SendPing(now);
}

// One datagram from the pipe, already in `datagram`. Greeting messages are looked at in every
// phase (a late copy is harmless); sealed ones only once the keys are agreed, and their payloads
// reach the caller only once the greeting is done.
SecureLink::Delivery SecureLink::Handle(size_t size)
{
    GreetingMessage greeting;
    if (size <= kMaxDatagramBytes && DecodeGreeting(datagram, size, greeting)) {
        HandleGreeting(greeting);
        return {};
    }
    if (!keyed)
        return {};
    SealedMessage m;
    // A datagram longer than the buffer was cut short by the pipe and is refused as too long.
    const size_t kept = std::min(size, sizeof datagram);
    // The replay check comes after the tag, so that a forged counter cannot move the window on.
    if (OpenSealed(datagram, kept, keys.packets, m) != OpenResult::Opened || m.fromHost == hosting
        || !window.Fresh(m.counter)) {
        ++forged;
        return {};
    }
    window.Take(m.counter);
    const uint64_t now = clock();
    lastHeardMs = now;
    // Only a holder of the keys can seal a datagram, so this one proves as much as a confirmation,
    // and the other side sends sealed datagrams only once it has this side's proof.
    proven = true;
    theyHaveProof = true;
    TakeAck(m.ack);
    switch (m.kind) {
    case WireKind::Ping:
        SendSealed(WireKind::Pong, m.number, nullptr, 0);
        return {};
    case WireKind::Pong:
        TakePong(m.number, now);
        return {};
    case WireKind::Unreliable:
        // Sequenced by the sender's counter: one older than the newest delivered is stale.
        if (phase != Phase::Ready || m.counter <= newestUnreliable)
            return {};
        newestUnreliable = m.counter;
        return { true, m.payload, m.payloadSize };
    case WireKind::Reliable:
    case WireKind::Goodbye:
        // During the greeting they are left unacknowledged: the sender keeps them and sends them
        // again once this side is ready for them.
        if (phase == Phase::Ready)
            return HandleReliable(m);
        if (m.kind == WireKind::Goodbye) {
            phase = Phase::Failed;
            failure = ConnectFailure::Network;
            failureText = "the other machine left while connecting";
        }
        return {};
    default:
        return {};
    }
}

void SecureLink::HandleGreeting(const GreetingMessage &g)
{
    // One of this side's own messages sent back to it is no answer.
    if (g.fromHost == hosting || refused)
        return;
    if (!keyed) {
        // A point that is not valid proves nothing either way; the real one may still come.
        if (!AgreeCpaceKeys(share, hosting, g.point, keys))
            return;
        keyed = true;
        std::memcpy(theirPoint, g.point, kPointBytes);
        SendGreeting();
    }
    if (g.kind != WireKind::Confirm || proven)
        return;
    // The first point taken is the one this attempt is about: a confirmation of another exchange,
    // or one made with another secret, is a guess that failed.
    const uint8_t *expected = hosting ? keys.confirmFromJoiner : keys.confirmFromHost;
    if (sodium_memcmp(g.point, theirPoint, kPointBytes) != 0
        || sodium_memcmp(g.confirmation, expected, kConfirmationBytes) != 0) {
        refused = true;
        return;
    }
    proven = true;
}

SecureLink::Delivery SecureLink::HandleReliable(const SealedMessage &m)
{
    const uint32_t ahead = m.number - nextIncoming;
    Delivery delivery;
    ReliableSlot &slot = incoming[m.number % kReliableSlots];
    if (ahead == 0) {
        // A copy that was held ahead of its turn is this one; it must not come out again.
        if (slot.used && slot.number == m.number)
            slot.used = false;
        ++nextIncoming;
        if (m.kind == WireKind::Goodbye)
            closed = true;
        else
            delivery = { true, m.payload, m.payloadSize };
    } else if (ahead < kReliableSlots) {
        if (!slot.used || slot.number != m.number) {
            slot.used = true;
            slot.goodbye = m.kind == WireKind::Goodbye;
            slot.number = m.number;
            slot.size = m.payloadSize;
            std::memcpy(slot.bytes, m.payload, m.payloadSize);
        }
    }
    // Every copy is acknowledged, also one already delivered: its sender missed the first ack.
    SendSealed(WireKind::Ack, 0, nullptr, 0);
    return delivery;
}

void SecureLink::TakeAck(uint32_t ack)
{
    for (ReliableSlot &slot : outgoing) {
        if (slot.used && static_cast<int32_t>(ack - slot.number) > 0)
            slot.used = false;
    }
}

void SecureLink::TakePong(uint32_t id, uint64_t now)
{
    PingSlot &slot = pings[id % kPingSlots];
    if (!slot.open || slot.id != id)
        return;
    slot.open = false;
    const auto sample = static_cast<uint32_t>(std::min<uint64_t>(now - slot.sentMs, UINT32_MAX));
    if (phase == Phase::Greeting) {
        if (sampleCount < kGreetingPings)
            samples[sampleCount++] = sample;
        // The next ping goes at once rather than when the slow one's time is up.
        if (sampleCount < kGreetingPings)
            SendPing(now);
        return;
    }
    // Smoothed as TCP smooths its round trip: one eighth of each new sample.
    roundTrip = static_cast<uint32_t>((uint64_t { roundTrip } * 7 + sample + 4) / 8);
}

bool SecureLink::DeliverHeld(Delivery &delivery)
{
    ReliableSlot &slot = incoming[nextIncoming % kReliableSlots];
    if (!slot.used || slot.number != nextIncoming)
        return false;
    slot.used = false;
    ++nextIncoming;
    if (slot.goodbye) {
        closed = true;
        return false;
    }
    delivery = { true, slot.bytes, slot.size };
    return true;
}

bool SecureLink::Copy(const Delivery &delivery, uint8_t *buffer, size_t capacity, size_t &size)
{
    size = delivery.size;
    if (size)
        std::memcpy(buffer, delivery.data, std::min(size, capacity));
    return true;
}

bool SecureLink::Receive(uint8_t *buffer, size_t capacity, size_t &size)
{
    if (phase != Phase::Ready || closed)
        return false;
    Service();
    for (;;) {
        Delivery delivery;
        if (DeliverHeld(delivery))
            return Copy(delivery, buffer, capacity, size);
        size_t got = 0;
        if (closed || !pipe.ReceiveDatagram(datagram, sizeof datagram, got))
            return false;
        delivery = Handle(got);
        if (delivery.present)
            return Copy(delivery, buffer, capacity, size);
    }
}

void SecureLink::Wait(uint32_t ms)
{
    if (phase == Phase::Ready && !closed)
        Service();
    pipe.WaitDatagram(std::min(ms, kWaitSliceMs));
    if (phase == Phase::Ready && !closed)
        Service();
}

bool SecureLink::Closed() const
{
    return closed || phase == Phase::Failed || (phase == Phase::Ready && clock() - lastHeardMs > kSilenceMs);
}

bool SecureLink::QueueReliable(const uint8_t *data, size_t size, bool goodbye)
{
    ReliableSlot *slot
        = std::find_if(outgoing, outgoing + kReliableSlots, [](const ReliableSlot &s) { return !s.used; });
    if (slot == outgoing + kReliableSlots) {
        // The other side has acknowledged none of the last kReliableSlots: the stream's promise can
        // no longer be kept, and the link ends as a lost one does.
        closed = true;
        return false;
    }
    slot->used = true;
    slot->goodbye = goodbye;
    slot->number = nextOutgoing++;
    slot->size = size;
    if (size)
        std::memcpy(slot->bytes, data, size);
    slot->sentMs = clock();
    SendSealed(goodbye ? WireKind::Goodbye : WireKind::Reliable, slot->number, slot->bytes, size);
    return true;
}

void SecureLink::Send(const uint8_t *data, size_t size, bool reliable)
{
    if (phase != Phase::Ready || closed || size > kMaxPacketBytes)
        return;
    if (reliable)
        QueueReliable(data, size, false);
    else
        SendSealed(WireKind::Unreliable, 0, data, size);
}

bool SecureLink::GoodbyeOnItsWay() const
{
    return std::any_of(outgoing, outgoing + kReliableSlots, [](const ReliableSlot &s) { return s.used && s.goodbye; });
}

void SecureLink::Close(uint32_t waitMs)
{
    if (phase != Phase::Ready || closed || !QueueReliable(nullptr, 0, true)) {
        closed = true;
        return;
    }
    const uint64_t until = clock() + waitMs;
    // What arrives meanwhile is read for its acknowledgements and pings; its payloads are left.
    while (GoodbyeOnItsWay() && !closed) {
        size_t got = 0;
        while (!closed && pipe.ReceiveDatagram(datagram, sizeof datagram, got))
            Handle(got);
        Service();
        const uint64_t now = clock();
        if (!GoodbyeOnItsWay() || now >= until)
            break;
        pipe.WaitDatagram(static_cast<uint32_t>(std::min<uint64_t>(until - now, kWaitSliceMs)));
    }
    closed = true;
}

} // namespace tarn
