// checksum_test.cpp -- CRC-32 and Adler-32 against published check values, in one piece and in parts
#include "formats/checksum.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace tarn {
namespace {

const uint8_t *Bytes(std::string_view text) { return reinterpret_cast<const uint8_t *>(text.data()); }

struct SumCase {
    std::string_view text;
    uint32_t crc;
    uint32_t adler;
};

// "123456789" is the check value every CRC catalogue lists; "Wikipedia" Adler-32's worked example.
constexpr SumCase kCases[] = {
    { "", 0x00000000, 0x00000001 },
    { "123456789", 0xCBF43926, 0x091E01DE },
    { "Wikipedia", 0xADAAC02E, 0x11E60398 },
    { "The quick brown fox jumps over the lazy dog", 0x414FA339, 0x5BDC0FDA },
};

TEST(Checksum, KnownValues)
{
    for (const SumCase &c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Crc32(Bytes(c.text), c.text.size()), c.crc);
        EXPECT_EQ(Adler32(Bytes(c.text), c.text.size()), c.adler);
    }
}

TEST(Checksum, SumsContinueAcrossPartsAtEveryCut)
{
    const std::string_view text = kCases[3].text;
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        SCOPED_TRACE(cut);
        EXPECT_EQ(Crc32(Bytes(text) + cut, text.size() - cut, Crc32(Bytes(text), cut)), kCases[3].crc);
        EXPECT_EQ(Adler32(Bytes(text) + cut, text.size() - cut, Adler32(Bytes(text), cut)), kCases[3].adler);
    }
}

// zlib answers a null pointer with its start value; an empty vector's data() may be one, and must
// not reset a running sum.
TEST(Checksum, AnEmptyBlockWithoutStorageLeavesTheSumAsItWas)
{
    EXPECT_EQ(Crc32(nullptr, 0, 0xCBF43926), 0xCBF43926u);
    EXPECT_EQ(Adler32(nullptr, 0, 0x091E01DE), 0x091E01DEu);
}

// Long enough that both Adler-32 sums pass the modulus many times over (the trap of a sum whose
// reduction is deferred too long).
TEST(Checksum, LongRunsOfHighBytes)
{
    const std::vector<uint8_t> bytes(6000, 0xFF);
    EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 0xB7829FE5u);
    EXPECT_EQ(Adler32(bytes.data(), bytes.size()), 0xA49759EAu);
}

} // namespace
} // namespace tarn
