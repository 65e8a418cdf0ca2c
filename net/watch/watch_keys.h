// watch_keys.h -- the key a lobby match's messages for viewers are signed with and the match's id,
// both made from the secret its two players agreed on, and the signing and checking of messages
#pragma once

#include "net/watch/watch_wire.h"

#include <cstddef>
#include <cstdint>

namespace tarn {

inline constexpr size_t kWatchSecretKeyBytes = 64; // an Ed25519 secret key (seed and public key)

// What a player of the match holds to publish it: the same on both sides.
struct WatchSigner {
    WatchSigner() = default;
    WatchSigner(const WatchSigner &) = default;
    WatchSigner &operator=(const WatchSigner &) = default;
    ~WatchSigner(); // wipes the secret key

    WatchId id {};
    WatchKey publicKey {};
    uint8_t secretKey[kWatchSecretKeyBytes] = {};
};

// From the 32 bytes both players exported from their secure link: the Ed25519 key pair (its seed a
// keyed BLAKE2b of one label) and the id (of another), so that both sides make the same and nobody
// who only watched the lobby can know the id before the head is published, nor sign for the match.
void MakeWatchSigner(const uint8_t agreed[32], WatchSigner &signer);

// Appends the signature of message[0, size) at message + size (the buffer has room for
// kWatchSignatureBytes more); returns the signed message's size.
size_t SignWatchMessage(const WatchSigner &signer, uint8_t *message, size_t size);

// True when `signature` is `key`'s signature of message[0, size): a WatchSignatureCheck.
bool CheckWatchSignature(
    const WatchKey &key, const uint8_t *message, size_t size, const uint8_t signature[kWatchSignatureBytes]);

} // namespace tarn
