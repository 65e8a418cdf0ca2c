// packet.cpp -- encoding and the checked decoding of online play's messages
#include "net/packet.h"

#include "formats/little_endian.h"
#include "game/rounds.h"
#include "net/fighter_buttons.h"

#include <cstring>

namespace tarn {

namespace {

// Every Hello carries these four bytes right after its type byte; DecodeHello refuses a packet
// without them.
constexpr uint8_t kHelloMagic[4] = { 'T', 'A', 'R', 'N' };

// Layout: type, count, frame, advantage, ack, first, checksum frame, checksum, inputs.
bool DecodeInputs(const uint8_t *data, size_t size, InputsMessage &m)
{
    // The header must be present before the count byte or any field is read.
    if (size < kInputsHeaderBytes)
        return false;
    m.count = data[1];
    // The size must match the count exactly: count 3 means exactly 27 + 3 = 30 bytes, and trailing
    // or missing bytes reject the packet.
    if (m.count == 0 || m.count > kMaxInputsPerPacket || size != kInputsHeaderBytes + m.count)
        return false;
    m.frame = LoadU32Le(data + 2);
    // The byte is read as signed, so 0xFF gives -1, meaning the sender is one frame behind.
    m.advantage = static_cast<int8_t>(data[6]);
    m.ack = LoadU32Le(data + 7);
    m.first = LoadU32Le(data + 11);
    m.checksumFrame = LoadU32Le(data + 15);
    m.checksum = LoadU64Le(data + 19);
    // Frames count up from 0 at 30 a second: a range near the top of 32 bits is never genuine.
    if (m.first > 0x7fffffffu || m.frame > 0x7fffffffu || m.ack > 0x7fffffffu)
        return false;
    // A checksum frame of 0 passes, since 0 % 30 is 0; the receiver treats it as "no checksum".
    if (m.checksumFrame % kChecksumInterval != 0)
        return false;
    for (size_t i = 0; i < m.count; ++i) {
        m.inputs[i] = data[kInputsHeaderBytes + i];
        // Any bit outside kButtonMask rejects the whole packet, not just that input.
        if (m.inputs[i] & ~kButtonMask)
            return false;
    }
    return true;
}

// Layout: type, magic, version length, 32 version bytes (NUL padded), data checksum, start frame,
// rounds.
bool DecodeHello(const uint8_t *data, size_t size, HelloMessage &m)
{
    if (size != kHelloBytes || std::memcmp(data + 1, kHelloMagic, 4) != 0)
        return false;
    const size_t length = data[5];
    if (length == 0 || length > kMaxVersionLength)
        return false;
    for (size_t i = 0; i < kMaxVersionLength; ++i) {
        const uint8_t c = data[6 + i];
        // The first `length` bytes must be printable ASCII and every padding byte must be NUL, so
        // each version has only one valid encoding.
        if (i < length ? (c < 0x20 || c > 0x7e) : c != 0)
            return false;
    }
    std::memcpy(m.version, data + 6, length);
    // The version buffer holds kMaxVersionLength + 1 chars, so the terminator fits even at length
    // 32.
    m.version[length] = '\0';
    m.dataChecksum = LoadU64Le(data + 38);
    m.startFrame = LoadU32Le(data + 46);
    m.rounds = data[50];
    // Rounds must be 0 or odd and at most kMaxRounds: 3 is accepted, 4 is refused.
    return m.startFrame <= 0xffff && m.rounds <= kMaxRounds && (m.rounds == 0 || m.rounds % 2 == 1);
}

} // namespace

size_t EncodeInputs(const InputsMessage &m, uint8_t *out)
{
    out[0] = static_cast<uint8_t>(PacketType::Inputs);
    out[1] = m.count;
    StoreU32Le(out + 2, m.frame);
    out[6] = static_cast<uint8_t>(m.advantage);
    StoreU32Le(out + 7, m.ack);
    StoreU32Le(out + 11, m.first);
    StoreU32Le(out + 15, m.checksumFrame);
    StoreU64Le(out + 19, m.checksum);
    std::memcpy(out + kInputsHeaderBytes, m.inputs, m.count);
    return kInputsHeaderBytes + m.count;
}

size_t EncodeQuit(uint8_t *out)
{
    out[0] = static_cast<uint8_t>(PacketType::Quit);
    return 1;
}

size_t EncodeHello(const HelloMessage &m, uint8_t *out)
{
    // Zeroing first supplies the NUL padding that DecodeHello insists on.
    std::memset(out, 0, kHelloBytes);
    out[0] = static_cast<uint8_t>(PacketType::Hello);
    std::memcpy(out + 1, kHelloMagic, 4);
    const size_t length = strnlen(m.version, kMaxVersionLength);
    out[5] = static_cast<uint8_t>(length);
    std::memcpy(out + 6, m.version, length);
    StoreU64Le(out + 38, m.dataChecksum);
    StoreU32Le(out + 46, m.startFrame);
    out[50] = m.rounds;
    return kHelloBytes;
}

bool DecodePacket(const uint8_t *data, size_t size, Packet &packet)
{
    // Set before any check, so every false return leaves the type Invalid.
    packet.type = PacketType::Invalid;
    // The zero-size test also guarantees data[0] can be read below.
    if (size == 0 || size > kMaxPacketBytes)
        return false;
    bool ok = false;
    switch (static_cast<PacketType>(data[0])) {
    case PacketType::Inputs:
        ok = DecodeInputs(data, size, packet.inputs);
        break;
    case PacketType::Quit:
        // A Quit is its type byte alone.
        ok = size == 1;
        break;
    case PacketType::Hello:
        ok = DecodeHello(data, size, packet.hello);
        break;
    default:
        break;
    }
    if (ok)
        packet.type = static_cast<PacketType>(data[0]);
    return ok;
}

} // namespace tarn
