// copy_blocks_test.cpp -- CopyBlocks8 against a byte-by-byte reference
#include "engine/display/copy_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace tarn {
namespace {

// The oracle: the block copy's loop, one byte at a time.
void ReferenceCopy(
    int32_t sourceSkip, int32_t destSkip, uint32_t blocks, uint32_t rows, const uint8_t *source, uint8_t *dest)
{
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t i = 0; i < blocks * 8; ++i)
            *dest++ = *source++;
        if (row + 1 < rows) {
            source += sourceSkip;
            dest += destSkip;
        }
    }
}

TEST(CopyBlocks8, MatchesTheReferenceWithAnySkips)
{
    const struct {
        int32_t sourceSkip, destSkip;
        uint32_t blocks, rows;
    } cases[] = {
        { 0, 0, 80, 200 }, // a tight 320 x 200 x 2 frame: one long run
        { 0, 0, 1, 1 },
        { 8, 0, 80, 200 }, // 324-pixel pitch on one side (648 bytes with 640 copied)
        { 0, 8, 80, 200 },
        { 3, 5, 7, 9 }, // odd skips: unaligned rows
        { 1, 1, 1, 64 },
        { 0, 0, 81, 3 },
        { 100, 0, 2, 2 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "skips " << c.sourceSkip << "/" << c.destSkip << ", " << c.blocks
                                        << " blocks x " << c.rows << " rows");
        const size_t sourceBytes = (c.blocks * 8 + c.sourceSkip) * static_cast<size_t>(c.rows) + 1;
        const size_t destBytes = (c.blocks * 8 + c.destSkip) * static_cast<size_t>(c.rows) + 1;
        std::vector<uint8_t> source(sourceBytes);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<uint8_t>(i * 131 + 7);
        // Start one byte in, so the blocks are not 8-byte aligned.
        std::vector<uint8_t> expected(destBytes, 0xEE), actual(destBytes, 0xEE);
        ReferenceCopy(c.sourceSkip, c.destSkip, c.blocks, c.rows, source.data() + 1, expected.data() + 1);
        CopyBlocks8(c.sourceSkip, c.destSkip, c.blocks, c.rows, source.data() + 1, actual.data() + 1);
        EXPECT_EQ(actual, expected);
    }
}

TEST(CopyBlocks8, NoBlocksOrNoRowsCopyNothing)
{
    std::vector<uint8_t> source(64, 1), dest(64, 0);
    CopyBlocks8(0, 0, 0, 4, source.data(), dest.data());
    CopyBlocks8(0, 0, 4, 0, source.data(), dest.data());
    EXPECT_EQ(dest, std::vector<uint8_t>(64, 0));
}

} // namespace
} // namespace tarn
