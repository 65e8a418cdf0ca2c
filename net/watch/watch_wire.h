// watch_wire.h -- the messages a lobby match is watched through: the match's head (what a replay
// needs and the key its players sign with), the other player's confirmation of that key, and the
// batches of confirmed frames. Anyone can publish under a match's subjects, so every message is
// read as hostile input and signed by the match's players.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// The lobby's layout for watching, shared by the game, the web page and the server's permissions
// in lobby/nats-server.conf. One JetStream stream, made by the lobby's server script from
// lobby/watch-stream.json, keeps every match for a time:
//   stream "tarn_watch", subjects "tarn.watch.>"
//   "tarn.watch.<PUBLIC>.<ID>.head"   the host's WatchHead, the first and only message there
//   "tarn.watch.<PUBLIC>.<ID>.seen"   the joiner's WatchSeen, the first and only message there
//   "tarn.watch.<PUBLIC>.<ID>.inputs" the host's WatchBatch messages, the last one marked last
// PUBLIC is the room code's public part; ID is the match's id in 16 lower-case hex digits. Head and
// seen are published with "Nats-Expected-Last-Subject-Sequence: 0", so the first one stands. The
// id and the signing key come from the key the two players agreed on, so nobody else can know the
// id before the host publishes the head, nor sign for the match after.
inline constexpr const char *kWatchStream = "tarn_watch";
inline constexpr const char *kWatchSubjectPrefix = "tarn.watch.";

inline constexpr size_t kWatchKeyBytes = 32; // an Ed25519 public key
inline constexpr size_t kWatchSignatureBytes = 64; // an Ed25519 signature
inline constexpr size_t kWatchIdBytes = 8;
// The most frames one batch carries (a batch is sent a few times a second, so this is slack), and
// the longest match a viewer follows (four hours at 30 frames a second).
inline constexpr uint32_t kWatchBatchFramesMax = 600;
inline constexpr uint32_t kWatchFramesMax = 4 * 3600 * 30;
inline constexpr size_t kWatchEndTextMax = 200;
inline constexpr size_t kWatchVersionMax = 32;
// No message is longer: a full batch with the longest end text.
inline constexpr size_t kWatchMessageMax
    = 4 + kWatchIdBytes + 4 + 2 + 1 + 2 * kWatchBatchFramesMax + 1 + kWatchEndTextMax + kWatchSignatureBytes;

using WatchId = std::array<uint8_t, kWatchIdBytes>;
using WatchKey = std::array<uint8_t, kWatchKeyBytes>;

// Every message is  MAGIC(4) ID(8) BODY SIGNATURE(64): the signature, by the match's key, covers
// every byte before it. All numbers are little-endian.
//
// "TWH1" head:   VERSION_LENGTH(1) VERSION DATA_CHECKSUM(8) START_FRAME(4) ROUNDS(1)
//                STARTED_UNIX_MS(8) KEY(32)
//   ROUNDS is 0 for the classic match, else odd up to 9; KEY is the public key that signs every
//   message of the match (the head too), so it is the 32 bytes before the head's signature.
// "TWS1" seen:   KEY(32)  -- the joiner's record of the key its greeting gave it
// "TWB1" batch:  FIRST_FRAME(4) COUNT(2) FLAGS(1) BUTTONS(2 * COUNT) [END_LENGTH(1) END_TEXT]
//   COUNT frames from FIRST_FRAME (frames count from 0 and come in order), each fighter 1's
//   buttons then fighter 2's (6 bits each). FLAGS bit 0: the match ended after these frames, and
//   the end text (how it ended, for people to read) follows. COUNT may be 0 only in the last batch.
enum class WatchKind : uint8_t { Head, Seen, Batch };

struct WatchHead {
    WatchId id {};
    std::string version;
    uint64_t dataChecksum = 0;
    uint32_t startFrame = 0;
    uint8_t rounds = 0;
    uint64_t startedUnixMs = 0;
    WatchKey key {};
};

struct WatchSeen {
    WatchId id {};
    WatchKey key {};
};

struct WatchBatch {
    WatchId id {};
    uint32_t firstFrame = 0;
    uint16_t count = 0;
    bool last = false;
    const uint8_t *buttons = nullptr; // 2 * count bytes, inside the message it was read from
    std::string endText;
};

// Checks a signature; the desktop game checks with libsodium, the web page with WebCrypto before
// the message reaches the game (and gives one that accepts).
using WatchSignatureCheck
    = bool (*)(const WatchKey &key, const uint8_t *message, size_t size, const uint8_t signature[kWatchSignatureBytes]);

// The kind of a message by its magic; false when it is none of them.
bool WatchKindOf(const uint8_t *data, size_t size, WatchKind &kind);

// Each reads one message, checking every field and the length; false with a one-line reason. The
// signature is not checked here (see WatchSignatureCheck): the reader does not know the key.
bool ParseWatchHead(const uint8_t *data, size_t size, WatchHead &head, std::string &error);
bool ParseWatchSeen(const uint8_t *data, size_t size, WatchSeen &seen, std::string &error);
bool ParseWatchBatch(const uint8_t *data, size_t size, WatchBatch &batch, std::string &error);

// Each writes the unsigned message into `out` (at least kWatchMessageMax long) and returns its
// length; the signer appends the signature.
size_t EncodeWatchHead(const WatchHead &head, uint8_t *out);
size_t EncodeWatchSeen(const WatchSeen &seen, uint8_t *out);
size_t EncodeWatchBatch(const WatchBatch &batch, uint8_t *out);

// The id as its subjects spell it: 16 lower-case hex digits; and back (false when it is not one).
std::string FormatWatchId(const WatchId &id);
bool ParseWatchId(std::string_view text, WatchId &id);
// "tarn.watch.<PUBLIC>.<ID>.<part>", part being "head", "seen" or "inputs".
std::string WatchSubject(const std::string &publicPart, const WatchId &id, const char *part);

} // namespace tarn
