// packet.h -- the messages of online play as bytes on the wire, and their checked decoder
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarn {

// Every packet is one message; its first byte says which.
enum class PacketType : uint8_t {
    Invalid = 0,
    Inputs = 1, // unreliable, sequenced, several times a frame's worth of inputs
    Quit = 2, // reliable: the sender has left the match
    Hello = 3, // reliable: the handshake, once each way
};

constexpr size_t kMaxInputsPerPacket = 64;
constexpr size_t kInputsHeaderBytes = 27;
constexpr size_t kHelloBytes = 51;
constexpr size_t kMaxPacketBytes = kInputsHeaderBytes + kMaxInputsPerPacket;
constexpr size_t kMaxVersionLength = 32;
// A checksum of the confirmed state goes with every packet; one is taken every this many frames.
constexpr uint32_t kChecksumInterval = 30;

// The sender's recent inputs, repeated until the other side has them, and what it knows.
struct InputsMessage {
    uint32_t frame = 0; // the next frame the sender plays
    int8_t advantage = 0; // how many frames the sender thinks it is ahead of the receiver
    uint32_t ack = 0; // the sender holds the receiver's inputs of every frame below this
    uint32_t first = 0; // the frame of inputs[0]
    uint8_t count = 0; // 1 .. kMaxInputsPerPacket
    uint32_t checksumFrame = 0; // frame of the sender's last confirmed-state checksum (0: none)
    uint64_t checksum = 0;
    uint8_t inputs[kMaxInputsPerPacket] = {};
};

struct HelloMessage {
    char version[kMaxVersionLength + 1] = {}; // the program's version, NUL-terminated
    uint64_t dataChecksum = 0; // of the data files that shape the match
    uint32_t startFrame = 0; // the host's: the frame the fight begins on
    uint8_t rounds = 0; // the host's: best of this many rounds (odd, up to 9), 0 for the classic match
};

struct Packet {
    PacketType type = PacketType::Invalid;
    InputsMessage inputs;
    HelloMessage hello;
};

// Each writes the message into `out` (at least kMaxPacketBytes / kHelloBytes long) and returns
// its size.
size_t EncodeInputs(const InputsMessage &message, uint8_t *out);
size_t EncodeQuit(uint8_t *out);
size_t EncodeHello(const HelloMessage &message, uint8_t *out);

// Reads one packet of `size` bytes; false (and `packet.type` Invalid) when it is not exactly one
// well-formed message: unknown type, wrong length, a count or a button bit out of range, a
// checksum frame off the interval, a version that is not printable text. Reads nothing past
// `data + size`.
bool DecodePacket(const uint8_t *data, size_t size, Packet &packet);

} // namespace tarn
