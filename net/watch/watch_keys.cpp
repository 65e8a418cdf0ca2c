// watch_keys.cpp -- the watched match's signing key and id, with libsodium's Ed25519 and BLAKE2b
#include "net/watch/watch_keys.h"

#include <sodium.h>

#include <cstring>
#include <string_view>

namespace tarn {

namespace {

static_assert(kWatchKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(kWatchSecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(kWatchSignatureBytes == crypto_sign_BYTES);

// The labels keep the key's seed and the id independent of each other and of any other use of the
// agreed secret: knowing the id (it is in every subject) tells nothing of the seed.
constexpr std::string_view kSeedLabel = "tarnholme watch signing seed";
constexpr std::string_view kIdLabel = "tarnholme watch match id";

void Derive(const uint8_t agreed[32], std::string_view label, uint8_t *out, size_t size)
{
    crypto_generichash(out, size, reinterpret_cast<const unsigned char *>(label.data()), label.size(), agreed, 32);
}

} // namespace

WatchSigner::~WatchSigner() { sodium_memzero(secretKey, sizeof secretKey); }

void MakeWatchSigner(const uint8_t agreed[32], WatchSigner &signer)
{
    // sodium_init is idempotent; the secure link has called it already in a match.
    if (sodium_init() < 0) {
        signer = WatchSigner {};
        return;
    }
    uint8_t seed[crypto_sign_SEEDBYTES];
    Derive(agreed, kSeedLabel, seed, sizeof seed);
    crypto_sign_seed_keypair(signer.publicKey.data(), signer.secretKey, seed);
    sodium_memzero(seed, sizeof seed);
    // BLAKE2b's shortest output is 16 bytes; the id is the first 8 of them.
    uint8_t id[crypto_generichash_BYTES_MIN];
    Derive(agreed, kIdLabel, id, sizeof id);
    std::memcpy(signer.id.data(), id, kWatchIdBytes);
}

size_t SignWatchMessage(const WatchSigner &signer, uint8_t *message, size_t size)
{
    crypto_sign_detached(message + size, nullptr, message, size, signer.secretKey);
    return size + kWatchSignatureBytes;
}

bool CheckWatchSignature(
    const WatchKey &key, const uint8_t *message, size_t size, const uint8_t signature[kWatchSignatureBytes])
{
    return sodium_init() >= 0 && crypto_sign_verify_detached(signature, message, size, key.data()) == 0;
}

} // namespace tarn
