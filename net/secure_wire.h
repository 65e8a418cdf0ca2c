// secure_wire.h -- the datagrams of a secure link as bytes: the greeting's two messages, the sealed
// datagrams of the match with their authentication tag, their checked decoders, and the window
// that refuses a counter seen before
#pragma once

#include "net/packet.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

// Every datagram's first byte says which message it is. Share and Confirm travel in the clear
// (they are the key agreement); everything else is sealed under the agreed packet key.
enum class WireKind : uint8_t {
    Share = 1, // the sender's public point
    Confirm = 2, // the sender's public point and its key confirmation
    Unreliable = 3, // a packet of the match, sequenced by its counter
    Reliable = 4, // a packet of the match with its number in the reliable stream
    Ack = 5, // nothing but the acknowledgement every sealed datagram carries
    Ping = 6, // asks for a Pong with the same number, to measure the round trip
    Pong = 7,
    Goodbye = 8, // the last message of the reliable stream: the sender has closed the link
};

constexpr size_t kPointBytes = 32;
constexpr size_t kConfirmationBytes = 32;
constexpr size_t kPacketKeyBytes = 32;
constexpr size_t kTagBytes = 8;
// Layout: kind, role (1: from the host), point.
constexpr size_t kShareBytes = 2 + kPointBytes;
// Layout: kind, role, point, confirmation.
constexpr size_t kConfirmBytes = 2 + kPointBytes + kConfirmationBytes;
// Layout of a sealed datagram: kind, nonce (u64 LE: bit 63 set when the host sent it, the rest the
// sender's counter), ack (u32 LE: the next reliable number the sender is missing), the body, the
// tag (the first kTagBytes of a keyed BLAKE2b of everything before it).
constexpr size_t kSealedHeaderBytes = 1 + 8 + 4;
constexpr size_t kSealedMinBytes = kSealedHeaderBytes + kTagBytes;
// Reliable and Goodbye carry their reliable number, Ping and Pong theirs, before any payload.
constexpr size_t kNumberBytes = 4;
constexpr size_t kMaxDatagramBytes = kSealedMinBytes + kNumberBytes + kMaxPacketBytes;
constexpr uint64_t kMaxCounter = (uint64_t { 1 } << 63) - 1;

struct GreetingMessage {
    WireKind kind = WireKind::Share;
    bool fromHost = false;
    uint8_t point[kPointBytes] = {};
    uint8_t confirmation[kConfirmationBytes] = {}; // Confirm only
};

// Each writes into `out` (kConfirmBytes is enough) and returns the size.
size_t EncodeShare(bool fromHost, const uint8_t point[kPointBytes], uint8_t *out);
size_t EncodeConfirm(
    bool fromHost, const uint8_t point[kPointBytes], const uint8_t confirmation[kConfirmationBytes], uint8_t *out);
// False unless the bytes are exactly one Share or Confirm with a role byte of 0 or 1. Whether the
// point is a valid one is the key agreement's to say.
bool DecodeGreeting(const uint8_t *data, size_t size, GreetingMessage &message);

struct PacketKey {
    uint8_t bytes[kPacketKeyBytes] = {};
};

// A sealed datagram's fields; `payload` points into the datagram it was opened from.
struct SealedMessage {
    WireKind kind = WireKind::Ack;
    bool fromHost = false;
    uint64_t counter = 0; // 1 .. kMaxCounter, never repeated by one sender
    uint32_t ack = 0;
    uint32_t number = 0; // Reliable, Goodbye, Ping, Pong
    const uint8_t *payload = nullptr; // Unreliable and Reliable
    size_t payloadSize = 0; // up to kMaxPacketBytes
};

// Writes the datagram and its tag into `out` (kMaxDatagramBytes is enough) and returns its size;
// 0 when the message cannot be sealed (a counter out of range, a payload too large or where its
// kind has none).
size_t Seal(const SealedMessage &message, const PacketKey &key, uint8_t *out);

enum class OpenResult : uint8_t {
    Opened,
    Malformed, // not a sealed kind, or too short or too long for its kind
    BadTag, // the right shape, but not sealed under this key
};
// Checks the shape, then the tag (in constant time), and only then reads the fields. Reads nothing
// past `data + size`.
OpenResult OpenSealed(const uint8_t *data, size_t size, const PacketKey &key, SealedMessage &message);

// The counters already taken from one sender: the newest and the 64 before it. A counter older
// than that can no longer be told from a replay and is refused too.
class ReplayWindow {
public:
    // True when `counter` has not been taken yet and is not too old.
    bool Fresh(uint64_t counter) const;
    // Takes a counter that Fresh accepted.
    void Take(uint64_t counter);

private:
    uint64_t newest = 0;
    uint64_t seen = 0; // bit i: newest - i was taken
};

} // namespace tarn
