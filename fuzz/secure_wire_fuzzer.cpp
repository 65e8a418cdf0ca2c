// secure_wire_fuzzer.cpp -- a secure link's datagram decoders on arbitrary bytes, the replay
// window on arbitrary counters, and a greeting fed with them: whoever can send to the link's
// address can send these
#include "net/memory_pipe.h"
#include "net/secure_link.h"
#include "net/secure_wire.h"

#include <sodium.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Longer than any input's datagrams take on the pipe's clock, so that the greeting never times out.
constexpr uint32_t kWaitMs = 1u << 30;

tarn::PacketKey FuzzKey()
{
    tarn::PacketKey key;
    for (size_t i = 0; i < tarn::kPacketKeyBytes; ++i)
        key.bytes[i] = static_cast<uint8_t>(i);
    return key;
}

// What opens is sealed again to the same bytes, so nothing the decoder takes is misread.
void CheckSealed(const uint8_t *data, size_t size, const tarn::PacketKey &key)
{
    tarn::SealedMessage message;
    if (tarn::OpenSealed(data, size, key, message) != tarn::OpenResult::Opened)
        return;
    uint8_t again[tarn::kMaxDatagramBytes];
    if (tarn::Seal(message, key, again) != size || std::memcmp(again, data, size) != 0)
        __builtin_trap();
}

// The bytes with their tag made right, so that the fields behind the tag are read too.
void CheckWithTheRightTag(const uint8_t *data, size_t size, const tarn::PacketKey &key)
{
    if (size < tarn::kTagBytes || size > tarn::kMaxDatagramBytes)
        return;
    uint8_t bytes[tarn::kMaxDatagramBytes];
    std::memcpy(bytes, data, size);
    uint8_t tag[crypto_generichash_BYTES_MIN];
    crypto_generichash(tag, sizeof tag, bytes, size - tarn::kTagBytes, key.bytes, sizeof key.bytes);
    std::memcpy(bytes + size - tarn::kTagBytes, tag, tarn::kTagBytes);
    CheckSealed(bytes, size, key);
}

// A counter taken is never fresh again.
void CheckReplayWindow(const uint8_t *data, size_t size)
{
    tarn::ReplayWindow window;
    for (size_t at = 0; at + 2 <= size; at += 2) {
        const uint64_t counter = static_cast<uint64_t>(data[at]) << 8 | data[at + 1];
        if (window.Fresh(counter)) {
            window.Take(counter);
            if (window.Fresh(counter))
                __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (sodium_init() < 0)
        __builtin_trap();
    tarn::GreetingMessage greeting;
    if (tarn::DecodeGreeting(data, size, greeting)) {
        uint8_t again[tarn::kConfirmBytes];
        const size_t length = greeting.kind == tarn::WireKind::Share
            ? tarn::EncodeShare(greeting.fromHost, greeting.point, again)
            : tarn::EncodeConfirm(greeting.fromHost, greeting.point, greeting.confirmation, again);
        if (length != size || std::memcmp(again, data, size) != 0)
            __builtin_trap();
    }
    const tarn::PacketKey key = FuzzKey();
    CheckSealed(data, size, key);
    CheckWithTheRightTag(data, size, key);
    CheckReplayWindow(data, size);

    // The bytes, cut at every 0xFF byte, arriving at a host during its greeting: none may end it
    // but a well-formed confirmation, and none may be delivered.
    tarn::MemoryPipe pipe;
    tarn::SecureLink host(pipe[0], true, "2MX", "K7QF fuzz", [&pipe] { return pipe.NowMs(); });
    std::string error;
    host.AwaitProof(kWaitMs, 0, error);
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0xff)
            continue;
        pipe[0].Inject(std::vector<uint8_t>(data + start, data + i));
        const tarn::ConnectProgress progress = host.AwaitProof(kWaitMs, 0, error);
        if (progress == tarn::ConnectProgress::Done)
            __builtin_trap();
        if (progress == tarn::ConnectProgress::Failed && host.Failure() != tarn::ConnectFailure::Refused)
            __builtin_trap();
        pipe.Advance(1);
        start = i + 1;
    }
    uint8_t buffer[tarn::kMaxPacketBytes];
    size_t received = 0;
    if (host.Receive(buffer, sizeof buffer, received))
        __builtin_trap();
    return 0;
}
