// spr_writer_test.cpp -- sprite bank and palette files as the engine reads them
#include "formats/spr_writer.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// T stands in for kTransparent so the cell lists below read as masks: every T is a skipped cell
// and every other value a copied one.
constexpr int T = kTransparent;

TEST(SprWriter, RunLengthStreamsCrossRowsAndEndOnTheLastCell)
{
    // Each stream alternates a skip count and a copy count followed by the copied cells. Rows do
    // not break runs: in the 4x2 case, the last cell of row one and the first two of row two merge
    // into one skip of 3. A transparent tail ends the stream with a bare skip ({0, 1, 7, 2}).
    // Two-byte cells are written high byte first (9 becomes 0, 9).
    const struct {
        const char *name;
        std::vector<int> cells;
        int cellBytes;
        std::vector<uint8_t> stream;
    } cases[] = {
        // the 4 x 2 example: skip 1, copy 2, skip 3 across the row end, copy 2
        { "4x2", { T, 0x0A, 0x0B, T, T, T, 0x0C, 0x0D }, 1, { 1, 2, 0x0A, 0x0B, 3, 2, 0x0C, 0x0D } },
        { "transparent tail", { 7, T, T }, 1, { 0, 1, 7, 2 } },
        { "all transparent", { T, T }, 1, { 2 } },
        { "two-byte cells", { 9, T }, 2, { 0, 1, 0, 9, 1 } },
    };
    for (const auto &c : cases)
        EXPECT_EQ(EncodeRunLength(c.cells, c.cellBytes), c.stream) << c.name;
}

TEST(SprWriter, LongRunsUseTwoByteCountsAndSplitAt32767)
{
    // A count above 127 takes two bytes with the top bit set, so the skip of 256 is 0x81 0x00 and
    // the copy of 1 stays a single byte.
    std::vector<int> cells(256, T);
    cells.push_back(1);
    EXPECT_EQ(EncodeRunLength(cells, 1), (std::vector<uint8_t> { 0x81, 0x00, 1, 1 }));

    // 40000 is more than the largest count, 32767 (0xFF 0xFF with the flag bit masked off), so the
    // skip is split with an empty copy between the parts.
    std::vector<int> wide(40000, T);
    const std::vector<uint8_t> split = EncodeRunLength(wide, 1);
    // 32767 skipped, an empty copy, then the remaining 7233
    EXPECT_EQ(split, (std::vector<uint8_t> { 0xFF, 0xFF, 0, 0x80 | (7233 >> 8), 7233 & 0xFF }));
}

TEST(SprWriter, OffsetTableAndRecords)
{
    SprFrameSpec rle;
    rle.type = 5;
    rle.width = 2;
    rle.height = 1;
    rle.palette = 3;
    rle.cells = { 4, 5 };
    SprFrameSpec none;
    none.present = false;
    SprFrameSpec picture;
    picture.type = 8;
    picture.width = 16;
    picture.height = 8;
    picture.sourceX = 1;
    picture.sourceY = 2;
    picture.keyIndex = 9;
    picture.pictureName = "BG.GIF";
    // The absent middle frame gets a zero offset and no record.
    const std::vector<uint8_t> bytes = WriteSpr({ rle, none, picture });
    // Three 4-byte little-endian offsets take 12 bytes, so the first record starts at 12. That
    // record is 10 bytes long (type, 16-bit width and height, palette byte, then the stream skip
    // 0, copy 2, cells 4 and 5), which puts the picture record at 22. The picture record holds
    // 16-bit fields and a NUL-terminated name.
    const std::vector<uint8_t> expected { 12, 0, 0, 0, 0, 0, 0, 0, 22, 0, 0, 0, // offsets
        5, 2, 0, 1, 0, 3, 0, 2, 4, 5, // type 5 with its palette byte
        8, 16, 0, 8, 0, 1, 0, 2, 0, 9, 0, 'B', 'G', '.', 'G', 'I', 'F', 0 };
    EXPECT_EQ(bytes, expected);
}

TEST(SprWriter, PaletteRecordsCarryTheShadedBitAndCount)
{
    // Two offsets take 8 bytes. The first record's 16-bit word holds its colour count, 1, followed
    // by one RGB triple, so it ends at 13. The shaded record with no colours is the word 0x8000:
    // the flag sits in the top bit.
    const std::vector<uint8_t> bytes = WritePal({ { false, { { 1, 2, 3 } } }, { true, {} } });
    EXPECT_EQ(bytes, (std::vector<uint8_t> { 8, 0, 0, 0, 13, 0, 0, 0, 1, 0, 1, 2, 3, 0, 0x80 }));
}

} // namespace
} // namespace tarn
