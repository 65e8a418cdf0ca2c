// secure_wire_test.cpp -- sealed datagrams open only under their key and as sealed, the replay
// window takes each counter once, and CPace agrees only on the same secret
#include "net/cpace.h"
#include "net/secure_wire.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <cstring>
#include <vector>

namespace tarn {
namespace {

// Builds a key whose bytes run seed, seed+1, and so on, wrapping at 256, so KeyOf(1) and KeyOf(2)
// differ in every byte.
PacketKey KeyOf(uint8_t seed)
{
    PacketKey key;
    for (size_t i = 0; i < kPacketKeyBytes; ++i)
        key.bytes[i] = static_cast<uint8_t>(seed + i);
    return key;
}

TEST(SecureWire, SealedMessagesOpenAsSent)
{
    // Starts 1, 2, 3 and is zero after that; each case seals a prefix of it, from zero bytes up to
    // the whole kMaxPacketBytes.
    const uint8_t payload[kMaxPacketBytes] = { 1, 2, 3 };
    // One case for each kind a sealed datagram carries; only Unreliable and Reliable are given a
    // payload, and Reliable is given the largest one allowed.
    const struct {
        WireKind kind;
        uint32_t number;
        size_t payloadSize;
    } cases[] = {
        { WireKind::Unreliable, 0, 27 },
        { WireKind::Unreliable, 0, 0 },
        { WireKind::Reliable, 7, kMaxPacketBytes },
        { WireKind::Ack, 0, 0 },
        { WireKind::Ping, 0xdeadbeef, 0 },
        { WireKind::Pong, 3, 0 },
        { WireKind::Goodbye, 12, 0 },
    };
    const PacketKey key = KeyOf(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.kind));
        SealedMessage m;
        m.kind = c.kind;
        // Number parity picks the role, so both roles are sealed: 7 and 3 are odd and give
        // fromHost true, while 0 and 12 give false.
        m.fromHost = c.number % 2 == 1;
        // Counting down from kMaxCounter keeps counters near the top of the allowed range; number
        // 0 seals at exactly kMaxCounter, the highest counter Seal accepts.
        m.counter = kMaxCounter - c.number;
        // Four distinct bytes, so an ack read back in the wrong byte order would not compare
        // equal.
        m.ack = 0x01020304;
        m.number = c.number;
        m.payload = payload;
        m.payloadSize = c.payloadSize;
        uint8_t bytes[kMaxDatagramBytes];
        // Seal returns the datagram's length, and 0 when it refuses, as the next test shows.
        const size_t size = Seal(m, key, bytes);
        ASSERT_GT(size, 0u);
        SealedMessage opened;
        ASSERT_EQ(OpenSealed(bytes, size, key, opened), OpenResult::Opened);
        EXPECT_EQ(opened.kind, m.kind);
        EXPECT_EQ(opened.fromHost, m.fromHost);
        EXPECT_EQ(opened.counter, m.counter);
        EXPECT_EQ(opened.ack, m.ack);
        EXPECT_EQ(opened.number, m.number);
        ASSERT_EQ(opened.payloadSize, m.payloadSize);
        EXPECT_EQ(std::memcmp(opened.payload, payload, m.payloadSize), 0);
        // The same bytes under a different key must fail the tag check instead of opening into
        // other contents; opened is only scratch here.
        EXPECT_EQ(OpenSealed(bytes, size, KeyOf(2), opened), OpenResult::BadTag);
    }
}

TEST(SecureWire, WhatCannotBeSealedOrOpenedIsRefused)
{
    const PacketKey key = KeyOf(1);
    // One byte over the payload limit, and the datagram buffer 64 bytes over its own, so every
    // length passed to OpenSealed below stays inside the array.
    uint8_t payload[kMaxPacketBytes + 1] = {};
    uint8_t bytes[kMaxDatagramBytes + 64] = {};
    SealedMessage m;
    m.kind = WireKind::Unreliable;
    m.counter = 1;
    m.payload = payload;
    m.payloadSize = kMaxPacketBytes + 1;
    // Each step clears the previous fault before adding the next one, so each refusal can only
    // come from the fault named in its message.
    EXPECT_EQ(Seal(m, key, bytes), 0u) << "payload too large";
    m.payloadSize = 1;
    m.kind = WireKind::Ping;
    EXPECT_EQ(Seal(m, key, bytes), 0u) << "a payload on a ping";
    m.kind = WireKind::Share;
    EXPECT_EQ(Seal(m, key, bytes), 0u) << "a greeting kind";
    m.kind = WireKind::Unreliable;
    m.counter = 0;
    EXPECT_EQ(Seal(m, key, bytes), 0u) << "counter 0";
    m.counter = kMaxCounter + 1;
    EXPECT_EQ(Seal(m, key, bytes), 0u) << "counter over 63 bits";

    // Shapes no sealed datagram has, whatever their tag.
    SealedMessage opened;
    // bytes is still all zeros here; too short to hold any sealed datagram.
    EXPECT_EQ(OpenSealed(bytes, kSealedMinBytes - 1, key, opened), OpenResult::Malformed);
    // Byte 0 is the kind, and each length below does not fit the kind written there, so OpenSealed
    // must answer Malformed without checking a tag.
    bytes[0] = static_cast<uint8_t>(WireKind::Confirm);
    EXPECT_EQ(OpenSealed(bytes, kSealedMinBytes + 10, key, opened), OpenResult::Malformed);
    bytes[0] = static_cast<uint8_t>(WireKind::Pong);
    EXPECT_EQ(OpenSealed(bytes, kSealedMinBytes + 5, key, opened), OpenResult::Malformed);
    bytes[0] = static_cast<uint8_t>(WireKind::Reliable);
    EXPECT_EQ(OpenSealed(bytes, kSealedMinBytes + 3, key, opened), OpenResult::Malformed);
    bytes[0] = static_cast<uint8_t>(WireKind::Unreliable);
    EXPECT_EQ(OpenSealed(bytes, kMaxDatagramBytes + 1, key, opened), OpenResult::Malformed);
    // Unreliable at this length is a valid shape, so the zero bytes reach the tag check and fail
    // there; this separates BadTag from Malformed.
    EXPECT_EQ(OpenSealed(bytes, kMaxDatagramBytes - kNumberBytes, key, opened), OpenResult::BadTag);
}

TEST(SecureWire, GreetingMessagesDecodeOnlyWhole)
{
    uint8_t point[kPointBytes];
    uint8_t confirmation[kConfirmationBytes];
    // Distinct fill patterns for the point and the confirmation, so a field decoded from the wrong
    // offset would not compare equal.
    for (size_t i = 0; i < kPointBytes; ++i) {
        point[i] = static_cast<uint8_t>(i);
        confirmation[i] = static_cast<uint8_t>(100 + i);
    }
    // One spare byte, so decoding kConfirmBytes + 1 reads inside the buffer.
    uint8_t bytes[kConfirmBytes + 1] = {};
    GreetingMessage m;
    ASSERT_TRUE(DecodeGreeting(bytes, EncodeConfirm(true, point, confirmation, bytes), m));
    EXPECT_EQ(m.kind, WireKind::Confirm);
    EXPECT_TRUE(m.fromHost);
    EXPECT_EQ(std::memcmp(m.point, point, kPointBytes), 0);
    EXPECT_EQ(std::memcmp(m.confirmation, confirmation, kConfirmationBytes), 0);
    // DecodeGreeting accepts only the exact length of the kind in byte 0; one byte short or one
    // byte over is refused.
    EXPECT_FALSE(DecodeGreeting(bytes, kConfirmBytes - 1, m));
    EXPECT_FALSE(DecodeGreeting(bytes, kConfirmBytes + 1, m));
    EXPECT_FALSE(DecodeGreeting(bytes, kShareBytes, m)) << "a confirm cut to a share's length";

    // The share is written over the confirm in the same buffer; fromHost false is checked to come
    // back as the joiner's role.
    ASSERT_TRUE(DecodeGreeting(bytes, EncodeShare(false, point, bytes), m));
    EXPECT_EQ(m.kind, WireKind::Share);
    EXPECT_FALSE(m.fromHost);
    EXPECT_FALSE(DecodeGreeting(bytes, kShareBytes + 1, m));
    // The byte after the kind holds the role; the two encodings only ever produce two values, and
    // 2 is neither of them.
    bytes[1] = 2;
    EXPECT_FALSE(DecodeGreeting(bytes, kShareBytes, m)) << "a role that is neither";
}

TEST(SecureWire, TheReplayWindowTakesEachCounterOnce)
{
    // clang-format off
    const struct { uint64_t counter; bool fresh; } steps[] = {
        { 0, false },  // never sent
        { 5, true }, { 5, false },
        { 3, true },   // overtaken, within the window
        { 3, false },
        { 100, true },
        { 37, true },  // 63 behind the newest: the window's last place
        { 36, false }, // 64 behind: too old to tell
        { 37, false },
        { 99, true },
        { 1000, true }, { 100, false }, { 999, true },
    };
    // clang-format on
    ReplayWindow window;
    // Fresh is called twice per step, so it must not change the window; only Take records a
    // counter. With newest 100, 37 is 63 behind and accepted, and 36 is 64 behind and refused.
    for (const auto &step : steps) {
        SCOPED_TRACE(step.counter);
        EXPECT_EQ(window.Fresh(step.counter), step.fresh);
        if (window.Fresh(step.counter))
            window.Take(step.counter);
    }
}

TEST(Cpace, TheSameSecretAgreesAndAnyOtherDoesNot)
{
    // libsodium has to be initialised before any CPace call; a negative result means it could not
    // be.
    ASSERT_GE(sodium_init(), 0);
    CpaceShare host;
    CpaceShare joiner;
    ASSERT_TRUE(MakeCpaceShare("2MX", "K7QF 1", host));
    // Both sides use the same secret and context, so both must derive the same generator.
    ASSERT_TRUE(MakeCpaceShare("2MX", "K7QF 1", joiner));
    CpaceKeys hostKeys;
    CpaceKeys joinerKeys;
    // Each side agrees using the other's point; true marks the host, and that role picks which
    // confirmation is which.
    ASSERT_TRUE(AgreeCpaceKeys(host, true, joiner.point, hostKeys));
    ASSERT_TRUE(AgreeCpaceKeys(joiner, false, host.point, joinerKeys));
    EXPECT_EQ(std::memcmp(hostKeys.packets.bytes, joinerKeys.packets.bytes, kPacketKeyBytes), 0);
    EXPECT_EQ(std::memcmp(hostKeys.confirmFromHost, joinerKeys.confirmFromHost, kConfirmationBytes), 0);
    EXPECT_EQ(std::memcmp(hostKeys.confirmFromJoiner, joinerKeys.confirmFromJoiner, kConfirmationBytes), 0);
    EXPECT_NE(std::memcmp(hostKeys.confirmFromHost, hostKeys.confirmFromJoiner, kConfirmationBytes), 0)
        << "the roles' confirmations differ, so one cannot be sent back as the other";

    // The same letters split differently between secret and context make another generator.
    const struct {
        const char *secret;
        const char *context;
    } others[] = { { "2MY", "K7QF 1" }, { "2MX", "K7QF 2" }, { "2M", "XK7QF 1" } };
    // Agreement itself still succeeds with the wrong secret; the mismatch shows only in the keys
    // and confirmations, so it surfaces when confirmations are exchanged.
    for (const auto &other : others) {
        SCOPED_TRACE(other.secret);
        CpaceShare impostor;
        ASSERT_TRUE(MakeCpaceShare(other.secret, other.context, impostor));
        CpaceKeys hostSide;
        CpaceKeys impostorSide;
        ASSERT_TRUE(AgreeCpaceKeys(host, true, impostor.point, hostSide));
        ASSERT_TRUE(AgreeCpaceKeys(impostor, false, host.point, impostorSide));
        EXPECT_NE(std::memcmp(hostSide.packets.bytes, impostorSide.packets.bytes, kPacketKeyBytes), 0);
        EXPECT_NE(std::memcmp(hostSide.confirmFromJoiner, impostorSide.confirmFromJoiner, kConfirmationBytes), 0);
    }

    // Points that would force a known key, or are not points.
    uint8_t identity[kPointBytes] = {};
    // Together with the zero-filled point above, AgreeCpaceKeys must refuse these with false, not
    // derive keys from them.
    uint8_t invalid[kPointBytes];
    std::memset(invalid, 0xff, sizeof invalid);
    CpaceKeys keys;
    EXPECT_FALSE(AgreeCpaceKeys(host, true, identity, keys));
    EXPECT_FALSE(AgreeCpaceKeys(host, true, invalid, keys));
}

} // namespace
} // namespace tarn
