// watch_keys_test.cpp -- both players make the same signer from the same agreed secret and no other,
// and a signature checks only for the message and key it was made for
#include "net/watch/watch_keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarn {
namespace {

WatchSigner SignerFrom(uint8_t fill)
{
    uint8_t agreed[32];
    for (size_t i = 0; i < sizeof agreed; ++i)
        agreed[i] = static_cast<uint8_t>(fill + i);
    WatchSigner signer;
    MakeWatchSigner(agreed, signer);
    return signer;
}

TEST(WatchKeys, TheSameSecretMakesTheSameSignerAndAnotherAnother)
{
    const WatchSigner host = SignerFrom(1), joiner = SignerFrom(1), other = SignerFrom(2);
    EXPECT_EQ(host.id, joiner.id);
    EXPECT_EQ(host.publicKey, joiner.publicKey);
    EXPECT_NE(host.id, other.id);
    EXPECT_NE(host.publicKey, other.publicKey);
    // The id is not a piece of the key (it is published in every subject before the key is).
    EXPECT_EQ(std::search(host.publicKey.begin(), host.publicKey.end(), host.id.begin(), host.id.end()),
        host.publicKey.end());
}

TEST(WatchKeys, ASignatureChecksForItsMessageAndKeyOnly)
{
    const WatchSigner signer = SignerFrom(7);
    WatchHead head;
    head.id = signer.id;
    head.version = "1.0";
    head.key = signer.publicKey;
    std::vector<uint8_t> message(kWatchMessageMax);
    const size_t unsigned_ = EncodeWatchHead(head, message.data());
    const size_t size = SignWatchMessage(signer, message.data(), unsigned_);
    ASSERT_EQ(size, unsigned_ + kWatchSignatureBytes);
    const auto checks = [&](const WatchKey &key, const std::vector<uint8_t> &bytes) {
        return CheckWatchSignature(key, bytes.data(), unsigned_, bytes.data() + unsigned_);
    };
    EXPECT_TRUE(checks(signer.publicKey, message));
    EXPECT_FALSE(checks(SignerFrom(8).publicKey, message));
    for (const size_t flipped : { size_t { 0 }, unsigned_ - 1, unsigned_, size - 1 }) {
        std::vector<uint8_t> changed = message;
        changed[flipped] ^= 1;
        EXPECT_FALSE(checks(signer.publicKey, changed)) << "byte " << flipped << " changed";
    }
}

} // namespace
} // namespace tarn
