// secure_wire.cpp -- encoding, sealing and the checked opening of a secure link's datagrams
#include "net/secure_wire.h"

#include "formats/little_endian.h"

#include <sodium.h>

#include <cstring>

namespace tarn {

namespace {

constexpr uint64_t kFromHostBit = uint64_t { 1 } << 63;
// BLAKE2b gives at least 16 bytes; the tag keeps the first kTagBytes of them.
constexpr size_t kFullTagBytes = crypto_generichash_BYTES_MIN;
static_assert(kTagBytes <= kFullTagBytes);

// Kinds of sealed datagrams are one contiguous range of WireKind values, from Unreliable up to
// Goodbye, so one range check stands for the whole set.
bool IsSealedKind(uint8_t kind)
{
    return kind >= static_cast<uint8_t>(WireKind::Unreliable) && kind <= static_cast<uint8_t>(WireKind::Goodbye);
}

// Only these kinds carry a 4-byte number after the header: the reliable stream's sequence number
// or a ping's id. Any other kind, such as Ack, has none.
bool HasNumber(WireKind kind)
{
    return kind == WireKind::Reliable || kind == WireKind::Goodbye || kind == WireKind::Ping || kind == WireKind::Pong;
}

bool HasPayload(WireKind kind) { return kind == WireKind::Unreliable || kind == WireKind::Reliable; }

// The body's size, between the header and the tag, that a kind allows: exactly the number for the
// control messages, up to a whole packet more for the two that carry one.
bool BodySizeFits(WireKind kind, size_t body)
{
    // Example: a Reliable packet with a 20-byte payload has a body of kNumberBytes + 20; a Ping's
    // body must be exactly kNumberBytes; an Ack's must be empty.
    const size_t fixed = HasNumber(kind) ? kNumberBytes : 0;
    if (body < fixed)
        return false;
    return HasPayload(kind) ? body - fixed <= kMaxPacketBytes : body == fixed;
}

// The tag is a keyed BLAKE2b over the header, number and payload together, so none of them can be
// changed without the tag failing.
void ComputeTag(const uint8_t *data, size_t size, const PacketKey &key, uint8_t tag[kFullTagBytes])
{
    crypto_generichash(tag, kFullTagBytes, data, size, key.bytes, sizeof key.bytes);
}

} // namespace

size_t EncodeShare(bool fromHost, const uint8_t point[kPointBytes], uint8_t *out)
{
    out[0] = static_cast<uint8_t>(WireKind::Share);
    out[1] = fromHost ? 1 : 0;
    std::memcpy(out + 2, point, kPointBytes);
    return kShareBytes;
}

size_t EncodeConfirm(
    bool fromHost, const uint8_t point[kPointBytes], const uint8_t confirmation[kConfirmationBytes], uint8_t *out)
{
    // A confirmation is laid out as a share with the confirmation appended; only its kind byte
    // differs.
    EncodeShare(fromHost, point, out);
    out[0] = static_cast<uint8_t>(WireKind::Confirm);
    std::memcpy(out + kShareBytes, confirmation, kConfirmationBytes);
    return kConfirmBytes;
}

bool DecodeGreeting(const uint8_t *data, size_t size, GreetingMessage &message)
{
    // The side byte must be exactly 0 or 1, and the size must match the kind exactly, so any other
    // datagram is not taken for a greeting.
    if (size < kShareBytes || data[1] > 1)
        return false;
    const auto kind = static_cast<WireKind>(data[0]);
    if (!(kind == WireKind::Share && size == kShareBytes) && !(kind == WireKind::Confirm && size == kConfirmBytes))
        return false;
    message.kind = kind;
    message.fromHost = data[1] == 1;
    std::memcpy(message.point, data + 2, kPointBytes);
    if (kind == WireKind::Confirm)
        std::memcpy(message.confirmation, data + kShareBytes, kConfirmationBytes);
    return true;
}

size_t Seal(const SealedMessage &m, const PacketKey &key, uint8_t *out)
{
    // Seal returns 0 for a kind, counter or size it refuses, and SendSealed then sends nothing.
    if (!IsSealedKind(static_cast<uint8_t>(m.kind)) || m.counter == 0 || m.counter > kMaxCounter)
        return 0;
    const size_t body = (HasNumber(m.kind) ? kNumberBytes : 0) + m.payloadSize;
    if (!BodySizeFits(m.kind, body))
        return 0;
    out[0] = static_cast<uint8_t>(m.kind);
    // The sender's side rides in the top bit of the 8-byte counter field, so the tag covers it
    // too; OpenSealed masks it off again.
    StoreU64Le(out + 1, m.counter | (m.fromHost ? kFromHostBit : 0));
    StoreU32Le(out + 9, m.ack);
    uint8_t *at = out + kSealedHeaderBytes;
    if (HasNumber(m.kind)) {
        StoreU32Le(at, m.number);
        at += kNumberBytes;
    }
    if (m.payloadSize)
        std::memcpy(at, m.payload, m.payloadSize);
    at += m.payloadSize;
    uint8_t tag[kFullTagBytes];
    ComputeTag(out, static_cast<size_t>(at - out), key, tag);
    std::memcpy(at, tag, kTagBytes);
    return static_cast<size_t>(at - out) + kTagBytes;
}

OpenResult OpenSealed(const uint8_t *data, size_t size, const PacketKey &key, SealedMessage &m)
{
    // The shape is checked before any tag is computed, so a datagram of the wrong kind or size
    // costs no hashing.
    if (size < kSealedMinBytes || size > kMaxDatagramBytes || !IsSealedKind(data[0]))
        return OpenResult::Malformed;
    const auto kind = static_cast<WireKind>(data[0]);
    const size_t body = size - kSealedMinBytes;
    if (!BodySizeFits(kind, body))
        return OpenResult::Malformed;
    const size_t sealed = size - kTagBytes;
    uint8_t tag[kFullTagBytes];
    ComputeTag(data, sealed, key, tag);
    // The tag is compared in constant time, and no field is read out until it matches.
    if (sodium_memcmp(tag, data + sealed, kTagBytes) != 0)
        return OpenResult::BadTag;
    m.kind = kind;
    const uint64_t nonce = LoadU64Le(data + 1);
    m.fromHost = (nonce & kFromHostBit) != 0;
    m.counter = nonce & ~kFromHostBit;
    m.ack = LoadU32Le(data + 9);
    const uint8_t *at = data + kSealedHeaderBytes;
    m.number = 0;
    if (HasNumber(kind)) {
        m.number = LoadU32Le(at);
        at += kNumberBytes;
    }
    // The payload points into `data` rather than being copied, so it is only valid while that
    // buffer is.
    m.payload = at;
    m.payloadSize = static_cast<size_t>(data + sealed - at);
    // A sender never uses counter 0; one that did would slip past the replay window's start.
    return m.counter == 0 ? OpenResult::Malformed : OpenResult::Opened;
}

bool ReplayWindow::Fresh(uint64_t counter) const
{
    if (counter == 0)
        return false;
    if (counter > newest)
        return true;
    const uint64_t age = newest - counter;
    // Example: with newest 100, counter 98 has age 2 and is fresh only if bit 2 of `seen` is
    // clear. Any counter 64 or more below newest is refused.
    return age < 64 && (seen >> age & 1) == 0;
}

void ReplayWindow::Take(uint64_t counter)
{
    if (counter > newest) {
        // Example: Take(103) with newest 100 shifts `seen` by 3, so the old newest moves to bit 3
        // and bit 0 marks 103.
        const uint64_t shift = counter - newest;
        seen = shift >= 64 ? 0 : seen << shift;
        seen |= 1;
        newest = counter;
    } else {
        seen |= uint64_t { 1 } << (newest - counter);
    }
}

} // namespace tarn
