// cpace.cpp -- CPace over ristretto255 with libsodium's primitives
#include "net/cpace.h"

#include <sodium.h>

#include <cstring>

namespace tarn {

namespace {

// The labels that keep each hash to its own purpose; the version lets a later greeting change
// without two versions ever agreeing on a key.
constexpr std::string_view kGeneratorLabel = "tarnholme CPace ristretto255 generator 1";
constexpr std::string_view kSessionLabel = "tarnholme CPace ristretto255 session 1";
constexpr std::string_view kPacketsLabel = "tarnholme secure link packets";
constexpr std::string_view kConfirmHostLabel = "tarnholme secure link confirm host";
constexpr std::string_view kConfirmJoinerLabel = "tarnholme secure link confirm joiner";

void Absorb(crypto_generichash_state &state, std::string_view bytes)
{
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// A field whose length varies goes in after its length, so that no two (secret, context) pairs
// hash alike ("AB" + "C" against "A" + "BC").
void AbsorbField(crypto_generichash_state &state, std::string_view bytes)
{
    const uint64_t length = bytes.size();
    unsigned char prefix[8];
    for (int i = 0; i < 8; ++i)
        prefix[i] = static_cast<unsigned char>(length >> (8 * i));
    crypto_generichash_update(&state, prefix, sizeof prefix);
    Absorb(state, bytes);
}

// A keyed hash of a label and the transcript, for each key and confirmation derived from the
// session key.
void Derive(const uint8_t sessionKey[32], std::string_view label, const uint8_t hostPoint[kPointBytes],
    const uint8_t joinerPoint[kPointBytes], uint8_t *out, size_t outSize)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, sessionKey, 32, outSize);
    Absorb(state, label);
    crypto_generichash_update(&state, hostPoint, kPointBytes);
    crypto_generichash_update(&state, joinerPoint, kPointBytes);
    crypto_generichash_final(&state, out, outSize);
}

} // namespace

CpaceShare::~CpaceShare() { sodium_memzero(scalar, sizeof scalar); }

CpaceKeys::~CpaceKeys() { sodium_memzero(packets.bytes, sizeof packets.bytes); }

bool MakeCpaceShare(std::string_view secret, std::string_view context, CpaceShare &share)
{
    static_assert(crypto_core_ristretto255_BYTES == kPointBytes);
    static_assert(crypto_core_ristretto255_HASHBYTES == 64);
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_core_ristretto255_HASHBYTES);
    Absorb(state, kGeneratorLabel);
    AbsorbField(state, secret);
    AbsorbField(state, context);
    unsigned char hash[crypto_core_ristretto255_HASHBYTES];
    crypto_generichash_final(&state, hash, sizeof hash);
    unsigned char generator[crypto_core_ristretto255_BYTES];
    crypto_core_ristretto255_from_hash(generator, hash);
    sodium_memzero(hash, sizeof hash);
    crypto_core_ristretto255_scalar_random(share.scalar);
    const bool made = crypto_scalarmult_ristretto255(share.point, share.scalar, generator) == 0;
    sodium_memzero(generator, sizeof generator);
    return made;
}

bool AgreeCpaceKeys(const CpaceShare &mine, bool hosting, const uint8_t theirs[kPointBytes], CpaceKeys &keys)
{
    if (crypto_core_ristretto255_is_valid_point(theirs) != 1)
        return false;
    unsigned char shared[crypto_core_ristretto255_BYTES];
    // Refuses the identity, which any scalar times a small-order point would give.
    if (crypto_scalarmult_ristretto255(shared, mine.scalar, theirs) != 0)
        return false;
    const uint8_t *hostPoint = hosting ? mine.point : theirs;
    const uint8_t *joinerPoint = hosting ? theirs : mine.point;
    uint8_t sessionKey[32];
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, sizeof sessionKey);
    Absorb(state, kSessionLabel);
    crypto_generichash_update(&state, shared, sizeof shared);
    crypto_generichash_update(&state, hostPoint, kPointBytes);
    crypto_generichash_update(&state, joinerPoint, kPointBytes);
    crypto_generichash_final(&state, sessionKey, sizeof sessionKey);
    sodium_memzero(shared, sizeof shared);

    Derive(sessionKey, kPacketsLabel, hostPoint, joinerPoint, keys.packets.bytes, sizeof keys.packets.bytes);
    Derive(sessionKey, kConfirmHostLabel, hostPoint, joinerPoint, keys.confirmFromHost, kConfirmationBytes);
    Derive(sessionKey, kConfirmJoinerLabel, hostPoint, joinerPoint, keys.confirmFromJoiner, kConfirmationBytes);
    sodium_memzero(sessionKey, sizeof sessionKey);
    return true;
}

} // namespace tarn
