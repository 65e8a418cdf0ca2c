// packet_test.cpp -- the messages survive the wire, and anything else is refused
#include "net/packet.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tarn {
namespace {

// Encodes into a buffer as large as any packet, then shrinks it to the byte count EncodeInputs
// returns, so the vector holds exactly one packet.
std::vector<uint8_t> Encoded(const InputsMessage &m)
{
    std::vector<uint8_t> bytes(kMaxPacketBytes);
    bytes.resize(EncodeInputs(m, bytes.data()));
    return bytes;
}

// Every header field is non-zero and the advantage is negative, so a dropped field or a lost sign
// shows up after decoding.
InputsMessage SomeInputs()
{
    InputsMessage m;
    m.frame = 1234;
    m.advantage = -3;
    m.ack = 1200;
    m.first = 1199;
    m.count = 5;
    m.checksumFrame = 1170;
    m.checksum = 0x0123456789abcdefull;
    // The inputs are 0, 9, 18, 27 and 36: distinct values, so a shift or reorder breaks the memcmp
    // below.
    for (int i = 0; i < 5; ++i)
        m.inputs[i] = static_cast<uint8_t>(i * 9);
    return m;
}

TEST(Packet, InputsHelloAndQuitComeBackAsSent)
{
    const InputsMessage m = SomeInputs();
    const std::vector<uint8_t> bytes = Encoded(m);
    Packet p;
    ASSERT_TRUE(DecodePacket(bytes.data(), bytes.size(), p));
    EXPECT_EQ(p.type, PacketType::Inputs);
    EXPECT_EQ(p.inputs.frame, m.frame);
    EXPECT_EQ(p.inputs.advantage, m.advantage);
    EXPECT_EQ(p.inputs.ack, m.ack);
    EXPECT_EQ(p.inputs.first, m.first);
    EXPECT_EQ(p.inputs.checksumFrame, m.checksumFrame);
    EXPECT_EQ(p.inputs.checksum, m.checksum);
    // Only the first count inputs were set, so only those are compared.
    EXPECT_EQ(std::memcmp(p.inputs.inputs, m.inputs, m.count), 0);

    HelloMessage hello;
    std::strcpy(hello.version, "0.1.0");
    hello.dataChecksum = 0xfeedface12345678ull;
    hello.startFrame = 90;
    uint8_t helloBytes[kHelloBytes];
    // EncodeHello's returned length goes straight to DecodePacket, so a wrong length fails here.
    ASSERT_TRUE(DecodePacket(helloBytes, EncodeHello(hello, helloBytes), p));
    EXPECT_EQ(p.type, PacketType::Hello);
    EXPECT_STREQ(p.hello.version, "0.1.0");
    EXPECT_EQ(p.hello.dataChecksum, hello.dataChecksum);
    EXPECT_EQ(p.hello.startFrame, 90u);

    uint8_t quit[1];
    ASSERT_TRUE(DecodePacket(quit, EncodeQuit(quit), p));
    EXPECT_EQ(p.type, PacketType::Quit);
}

// Each case changes one thing about an accepted packet, and decoding it must both return false and
// leave the type Invalid.
TEST(Packet, MalformedPacketsAreRefused)
{
    const std::vector<uint8_t> good = Encoded(SomeInputs());
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
    };
    // Copies the good packet and overwrites a single byte; the cases patch byte 0 for the type and
    // byte 1 for the count.
    auto with = [&](size_t at, uint8_t value) {
        std::vector<uint8_t> b = good;
        b[at] = value;
        return b;
    };
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    // One byte past kMaxPacketBytes, with type 1 and a count one past kMaxInputsPerPacket.
    std::vector<uint8_t> oversized(kMaxPacketBytes + 1, 0);
    oversized[0] = 1;
    oversized[1] = static_cast<uint8_t>(kMaxInputsPerPacket + 1);
    uint8_t quit[1];
    // EncodeQuit fills quit[0], which becomes the first byte of the quit-with-a-tail case.
    EncodeQuit(quit);
    HelloMessage hello;
    std::strcpy(hello.version, "0.1.0");
    std::vector<uint8_t> helloBytes(kHelloBytes);
    EncodeHello(hello, helloBytes.data());
    // Three copies of a hello that has only its version set, each taking the one change named in
    // its case below.
    std::vector<uint8_t> helloBadText = helloBytes, helloPadding = helloBytes, helloMagic = helloBytes;
    helloBadText[6] = 0x07;
    helloPadding[6 + 20] = 'x';
    helloMagic[1] = 'X';
    const Case cases[] = {
        { "empty", {} },
        { "unknown type", with(0, 9) },
        { "type zero", with(0, 0) },
        { "one byte short", cut },
        { "one byte long", longer },
        { "count zero", with(1, 0) },
        { "count past the limit", oversized },
        { "a button bit past the six", with(kInputsHeaderBytes + 1, 0x40) },
        { "checksum frame off the interval", with(15, 31) },
        { "frame near the top of 32 bits", with(14, 0xff) },
        { "quit with a tail", { quit[0], 0 } },
        { "hello with a control character", helloBadText },
        { "hello with text in its padding", helloPadding },
        { "hello without its magic", helloMagic },
        { "hello cut short", std::vector<uint8_t>(helloBytes.begin(), helloBytes.end() - 1) },
    };
    // The case name is printed with every failure, so a single run shows all the cases that were
    // accepted.
    for (const Case &c : cases) {
        Packet p;
        EXPECT_FALSE(DecodePacket(c.bytes.data(), c.bytes.size(), p)) << c.what;
        EXPECT_EQ(p.type, PacketType::Invalid) << c.what;
    }
}

} // namespace
} // namespace tarn
