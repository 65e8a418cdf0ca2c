// colour_table_test.cpp -- plain and shaded colour tables in 5-6-5 and 5-5-5
#include "engine/image/colour_table.h"

#include "tests/display/display_fixture.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Adds nothing of its own; the tests use the fixture's platform, display and SetUpDisplay.
struct ColourTableTest : DisplayFixture { };

TEST_F(ColourTableTest, EntriesFollowTheChannelFormulaInEveryRow)
{
    // Four colours of three bytes each. 7, 3, 7 exercises the low bits that narrowing a channel
    // drops, and 200, 100, 50 feeds the half-brightness check below.
    const uint8_t rgb[] = { 255, 255, 0, 255, 0, 0, 7, 3, 7, 200, 100, 50 };
    // The layout must be set before SetUpDisplay, because the display's loss, shift and mask
    // fields used in the expectations are taken from it.
    for (const PixelLayout layout : { kLayout565, kLayout555 }) {
        platform.presenter.sixteenBitLayout = layout;
        ASSERT_TRUE(SetUpDisplay());
        auto plain = BuildColourTable(display, rgb, 4);
        auto shaded = BuildShadedColourTable(display, rgb, 4);
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(shaded, nullptr);
        EXPECT_EQ(plain->rows, 1u);
        // A plain table has one row of the palette's colours; a shaded one has one row per entry
        // of shadeRows, 14 here.
        EXPECT_EQ(shaded->rows, 14u);
        for (uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(plain->entries[i], RgbToPixel(display, rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]));
            for (uint32_t r = 0; r < 14; ++r) {
                auto channel = [&](uint32_t v, uint32_t loss, uint32_t shift) {
                    // The row's multiplier and extra shift are applied before the channel's loss,
                    // so each shade is truncated once. The result is then moved into the channel's
                    // place; a row with multiplier m and shift s behaves like v * m / 2^s.
                    return ((v * shadeRows[r].multiplier) >> (loss + shadeRows[r].shift)) << shift;
                };
                const uint32_t expected = channel(rgb[3 * i], display.redLoss, display.redShift)
                    | channel(rgb[3 * i + 1], display.greenLoss, display.greenShift)
                    | channel(rgb[3 * i + 2], display.blueLoss, display.blueShift);
                // Rows are stored one after another with the colour count as stride, so colour i
                // of row r sits at r * 4 + i.
                EXPECT_EQ(shaded->entries[r * 4 + i], expected) << "row " << r << " colour " << i;
            }
        }
        // Row 5 is half brightness: 200 >> 1 = 100 of red.
        EXPECT_EQ((shaded->entries[5 * 4 + 3] & display.redMask) >> display.redShift, 100u >> display.redLoss);
        // Behind the last row, 256 black entries: any cell index from any row stays inside.
        for (uint32_t i = 0; i < kColourTablePadding; ++i)
            ASSERT_EQ(shaded->entries[14 * 4 + i], 0);
    }
}

TEST_F(ColourTableTest, NoTablesWithoutASixteenBitFormatAndEmptyPalettesStillPadded)
{
    const uint8_t rgb[] = { 1, 2, 3 };
    ASSERT_TRUE(SetUpDisplay(320, 200, 8));
    // On an 8-bit display neither builder has a 16-bit format to convert to, so both return null
    // instead of a table.
    EXPECT_EQ(BuildColourTable(display, rgb, 1), nullptr);
    EXPECT_EQ(BuildShadedColourTable(display, rgb, 1), nullptr);
    ASSERT_TRUE(SetUpDisplay());
    // Zero colours and a null palette still give a table. Entry 255 is the last of the black
    // padding, which sits at index 0 when the rows are empty.
    auto empty = BuildShadedColourTable(display, nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->entries[255], 0);
}

} // namespace
} // namespace tarn
