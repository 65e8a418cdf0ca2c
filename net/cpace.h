// cpace.h -- the key agreement of a secure link: CPace over ristretto255, a password-authenticated
// exchange in which a short shared secret cannot be guessed offline from what either side sends
#pragma once

#include "net/secure_wire.h"

#include <cstdint>
#include <string_view>

namespace tarn {

// One side's part of one exchange: a random scalar and the point it sends. A share is used for
// one attempt only, so that an impostor gets one guess per attempt.
struct CpaceShare {
    CpaceShare() = default;
    ~CpaceShare();
    CpaceShare(const CpaceShare &) = delete;
    CpaceShare &operator=(const CpaceShare &) = delete;

    uint8_t scalar[32] = {};
    uint8_t point[kPointBytes] = {};
};

// What both sides hold once they agree: the key that seals the match's datagrams and the
// confirmation each role sends (and expects from the other).
struct CpaceKeys {
    ~CpaceKeys();

    PacketKey packets;
    uint8_t confirmFromHost[kConfirmationBytes] = {};
    uint8_t confirmFromJoiner[kConfirmationBytes] = {};
};

// Needs libsodium ready (sodium_init). The generator comes from the secret and the context (the
// room and this meeting), so a share made for another room or another code is useless here.
// False only if the library fails.
bool MakeCpaceShare(std::string_view secret, std::string_view context, CpaceShare &share);

// Combines this side's share with the other side's point. The transcript is both points in the
// order host, joiner, so both roles derive the same keys. False when `theirs` is not a valid point
// or the result is the identity (a point chosen to force a known key).
bool AgreeCpaceKeys(const CpaceShare &mine, bool hosting, const uint8_t theirs[kPointBytes], CpaceKeys &keys);

} // namespace tarn
