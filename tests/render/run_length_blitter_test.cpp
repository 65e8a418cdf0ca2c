// run_length_blitter_test.cpp -- DrawFrame and the sixteen inner loops against a slow reference
#include "engine/render/run_length_blitter.h"

#include "engine/image/run_length.h"
#include "engine/render/clip_rect.h"
#include "engine/render/sprite_draw.h"
#include "tests/render/render_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tarn {
namespace {

using test::DrawnFrame;
using test::TestColours;

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The reference: a frame's stream decoded to one palette index per cell (-1 transparent), read
// with nothing but the count rule.
std::vector<int> DecodeFrame(const uint8_t *p, int width, int height)
{
    std::vector<int> cells;
    auto count = [&p] {
        int first = *p++;
        return first < 128 ? first : (first - 128) * 256 + *p++;
    };
    const size_t total = static_cast<size_t>(width) * height;
    while (cells.size() < total) {
        cells.insert(cells.end(), count(), -1);
        if (cells.size() >= total)
            break;
        for (int copy = count(); copy > 0; --copy)
            cells.push_back(*p++);
    }
    return cells;
}

// Brightness in sixteenths of each mode and level 1..9 (0 black); -1 for the levels no row exists for.
// clang-format off
constexpr int kBrightness[4][9] = {
    { 0, 2, 4, 6, 8, 10, 12, 14, 16 },
    { 0, 1, 3, 5, 6, 8, 9, 11, 12 },
    { 0, 1, 2, 3, 4, 5, 6, 7, 8 },
    { 0, 0, 1, 2, 3, 3, 3, 4, 4 },
};
// clang-format on

// One frame composed at (x, y) with the effect byte, pixel by pixel on 16-bit values, into
// `screen` (320 x 200): what every inner loop must write.
void Compose(const DisplayState &display, std::vector<uint16_t> &screen, const std::vector<int> &cells, int width,
    int height, int x, int y, uint8_t effect, const std::vector<std::array<uint8_t, 3>> &palette, bool shaded)
{
    const int mode = effect >> 4;
    int level = effect & 15;
    if (level == 0)
        level = 9;
    if (mode > 3 || level > 9)
        return;
    const int brightness = kBrightness[mode][level - 1];
    const bool black = level == 1 || brightness == 0;
    if (!black && !shaded && !(mode == 0 && brightness == 16))
        return;
    const uint32_t half = display.blendMaskHalf & 0xFFFF;
    const uint32_t quarter = display.blendMaskQuarter & 0xFFFF;
    for (int row = 0; row < height; ++row)
        for (int column = 0; column < width; ++column) {
            const int index = cells[row * width + column];
            const int sx = x + column, sy = y + row;
            if (index < 0 || sx < 0 || sy < 0 || sx >= kWidth || sy >= kHeight)
                continue;
            uint32_t s = 0;
            if (!black) {
                auto channel = [&](uint8_t v, uint32_t loss, uint32_t shift) {
                    return ((uint32_t { v } * brightness) >> (loss + 4)) << shift;
                };
                const auto &rgb = palette[index];
                s = channel(rgb[0], display.redLoss, display.redShift)
                    | channel(rgb[1], display.greenLoss, display.greenShift)
                    | channel(rgb[2], display.blueLoss, display.blueShift);
            }
            uint16_t &d = screen[sy * kWidth + sx];
            const uint32_t h = (d >> 1) & half;
            const uint32_t blended[4] = { s, s + ((d >> 2) & quarter), s + h, s + h + ((h >> 1) & quarter) };
            d = static_cast<uint16_t>(blended[mode]);
        }
}

// A sprite with the stream's awkward spots: transparent runs over whole rows and across row ends,
// copy runs starting in the last column and wrapping, odd width.
const std::vector<std::string> kSprite = {
    "....0123.....",
    "..45678abcdef",
    "ghij.........",
    ".............",
    "......k......",
    "lmnopqrs.tuvw",
    "x.y.z.0.1.2.3",
    "456789abcdefg",
    "h...........i",
};

// A long frame with two-byte counts and zero copy counts, written by hand.
SprFrameSpec WideFrame()
{
    SprFrameSpec wide;
    wide.type = 5;
    wide.width = 300;
    wide.height = 3;
    wide.useRawData = true;
    wide.rawData = { 0x80, 0x82, 0x81, 0x00 }; // skip 130, copy 256 across the row end
    for (int i = 0; i < 256; ++i)
        wide.rawData.push_back(static_cast<uint8_t>(i % 36));
    wide.rawData.insert(
        wide.rawData.end(), { 0, 0, 3, 2, 5, 6, 0x81, 0xFD }); // skip 0 copy 0, skip 3, copy 2, skip 509 ends
    return wide;
}

struct BlitterTest : test::RenderFixture {
    std::vector<uint16_t> background, expected;
    std::vector<std::array<uint8_t, 3>> colours = TestColours(36, 7);

    void Prepare(const PixelLayout &layout, const std::vector<SprFrameSpec> &frames, const std::string &suffix)
    {
        LoadBank(layout, frames, { { true, colours }, { false, colours } }, suffix);
        background.resize(kWidth * kHeight);
        uint32_t state = 99;
        for (uint16_t &pixel : background) {
            state = state * 1103515245u + 12345u;
            pixel = static_cast<uint16_t>(state >> 13);
        }
        expected = background;
        ASSERT_EQ(BeginDrawing(display), 1);
        Restore(0, 0, kWidth, kHeight);
    }

    uint16_t *Row(int y) { return reinterpret_cast<uint16_t *>(display.lockPointer + display.lockPitch * y); }

    void Restore(int x0, int y0, int x1, int y1)
    {
        for (int y = y0; y < y1; ++y)
            std::copy(&background[y * kWidth + x0], &background[y * kWidth + x1], Row(y) + x0);
    }

    // Draws frame `frame` at (x, y) with `effect` and compares the area around it with the
    // reference; both are put back to the background afterwards.
    void Check(uint32_t frameNumber, int x, int y, uint8_t effect)
    {
        const SpriteFrame &frame = *bank.FindFrame(frameNumber);
        const std::vector<int> cells = DecodeFrame(frame.pixels, frame.width, frame.height);
        const bool drawn = frame.type == 5 || effect == 0;
        if (drawn)
            Compose(display, expected, cells, frame.width, frame.height, x, y, effect, colours, frame.palette == 0);
        DrawFrame(display, bank, frameNumber, x, y, effect);
        ASSERT_EQ(display.locked, 1u);
        const int x0 = std::clamp(x - 2, 0, kWidth), x1 = std::clamp(x + frame.width + 2, 0, kWidth);
        const int y0 = std::clamp(y - 2, 0, kHeight), y1 = std::clamp(y + frame.height + 2, 0, kHeight);
        for (int sy = y0; sy < y1; ++sy) {
            if (!std::equal(Row(sy) + x0, Row(sy) + x1, &expected[sy * kWidth + x0])) {
                for (int sx = x0; sx < x1; ++sx)
                    ASSERT_EQ(Row(sy)[sx], expected[sy * kWidth + sx])
                        << "frame " << frameNumber << " at " << x << "," << y << " effect " << int { effect }
                        << " pixel " << sx << "," << sy;
            }
        }
        Restore(x0, y0, x1, y1);
        for (int sy = y0; sy < y1; ++sy)
            std::copy(&background[sy * kWidth + x0], &background[sy * kWidth + x1], &expected[sy * kWidth + x0]);
    }
};

TEST_F(BlitterTest, EveryVariantModeAndLevelMatchesTheReference)
{
    const SprFrameSpec wide = WideFrame();
    for (const PixelLayout layout : { kLayout565, kLayout555 }) {
        SCOPED_TRACE(layout.redMask == 0xF800 ? "5-6-5" : "5-5-5");
        Prepare(layout, { DrawnFrame(kSprite, 5, 0), DrawnFrame(kSprite, 5, 1), DrawnFrame(kSprite, 21, 0), wide },
            layout.redMask == 0xF800 ? "565" : "555");
        const int width = static_cast<int>(kSprite[0].size());
        // Every column, for the four modes: all four clippings, both alignments.
        for (const int y : { -8, -5, -1, 0, 1, 96, 191, 194, 199 })
            for (int x = -width; x <= kWidth; ++x)
                for (const uint8_t effect : { 0x00, 0x15, 0x23, 0x38 })
                    ASSERT_NO_FATAL_FAILURE(Check(0, x, y, effect));
        // Every effect byte at positions that take each variant.
        const int positions[][2]
            = { { 10, 10 }, { 11, 20 }, { -3, 30 }, { -4, -3 }, { 310, 40 }, { 311, 190 }, { 319, 50 }, { 307, 60 } };
        for (const auto &p : positions)
            for (int effect = 0; effect < 0x50; ++effect) {
                ASSERT_NO_FATAL_FAILURE(Check(0, p[0], p[1], static_cast<uint8_t>(effect)));
                ASSERT_NO_FATAL_FAILURE(Check(1, p[0], p[1], static_cast<uint8_t>(effect))); // plain palette
                ASSERT_NO_FATAL_FAILURE(Check(2, p[0], p[1], static_cast<uint8_t>(effect))); // type 21
            }
        // A frame wider than the screen: clipped on both sides at once.
        for (int x = -300; x <= kWidth; x += 7)
            for (const uint8_t effect : { 0x00, 0x25, 0x39 })
                ASSERT_NO_FATAL_FAILURE(Check(3, x, 100, effect));
    }
}

// Full brightness draws from the ready segments, row by row through their index, blending eight
// pixels at a time: every cut at the top and bottom (rows without segments among them), every cut
// at the sides, and runs of every length up to hundreds of pixels.
TEST_F(BlitterTest, FullBrightnessMatchesTheReferenceAtEveryClip)
{
    for (const PixelLayout layout : { kLayout565, kLayout555 }) {
        SCOPED_TRACE(layout.redMask == 0xF800 ? "5-6-5" : "5-5-5");
        Prepare(layout, { DrawnFrame(kSprite, 5, 0), WideFrame() }, layout.redMask == 0xF800 ? "565" : "555");
        const int width = static_cast<int>(kSprite[0].size()), height = static_cast<int>(kSprite.size());
        for (int y = -height; y <= kHeight; y += y == 0 ? kHeight - height : 1)
            for (const int x : { -width + 1, -5, 0, 100, 101, kWidth - width, kWidth - 6, kWidth - 1 })
                for (const uint8_t effect : { 0x00, 0x10, 0x20, 0x30 })
                    ASSERT_NO_FATAL_FAILURE(Check(0, x, y, effect));
        for (int x = -width; x <= kWidth; ++x)
            for (const uint8_t effect : { 0x10, 0x20, 0x30 })
                ASSERT_NO_FATAL_FAILURE(Check(0, x, 50, effect));
        for (const int y : { -2, -1, 0, 100, 198, 199 })
            for (int x = -300; x <= kWidth; x += 3)
                for (const uint8_t effect : { 0x00, 0x10, 0x20, 0x30 })
                    ASSERT_NO_FATAL_FAILURE(Check(1, x, y, effect));
    }
}

TEST_F(BlitterTest, TheFourByTwoExampleAndTheClipEdges)
{
    SprFrameSpec example;
    example.type = 5;
    example.width = 4;
    example.height = 2;
    example.useRawData = true;
    example.rawData = { 0x01, 0x02, 0x0A, 0x0B, 0x03, 0x02, 0x0C, 0x0D };
    Prepare(kLayout565, { example }, "");
    const uint16_t *entries = bank.colourTables[0]->entries;
    DrawFrame(display, bank, 0, 100, 50, 0);
    const int expectedIndex[2][4] = { { -1, 0x0A, 0x0B, -1 }, { -1, -1, 0x0C, 0x0D } };
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            const int index = expectedIndex[row][column];
            EXPECT_EQ(Row(50 + row)[100 + column],
                index < 0 ? background[(50 + row) * kWidth + 100 + column] : entries[index]);
        }

    // At x = -3 one column shows; at right - 1 one column; at right nothing.
    Restore(0, 0, kWidth, kHeight);
    DrawFrame(display, bank, 0, -3, 0, 0);
    EXPECT_EQ(Row(0)[0], background[0]);
    EXPECT_EQ(Row(1)[0], entries[0x0D]);
    DrawFrame(display, bank, 0, kWidth - 1, 10, 0);
    EXPECT_EQ(Row(10)[kWidth - 1], background[10 * kWidth + kWidth - 1]);
    EXPECT_EQ(Row(11)[kWidth - 1], background[11 * kWidth + kWidth - 1]);
    Restore(0, 0, kWidth, kHeight);
    DrawFrame(display, bank, 0, kWidth, 20, 0);
    DrawFrame(display, bank, 0, 5, kHeight, 0);
    DrawFrame(display, bank, 0, 5, 20, 0x40); // mode 4 draws nothing
    EXPECT_TRUE(std::equal(background.begin(), background.end(), expected.begin()));
    for (int y = 0; y < kHeight; ++y)
        ASSERT_TRUE(std::equal(Row(y), Row(y) + kWidth, &background[y * kWidth])) << y;
}

TEST_F(BlitterTest, ReadyPixelsAndTableLookupsDrawTheSamePicture)
{
    Prepare(kLayout555, { DrawnFrame(kSprite, 5, 0) }, "");
    const SpriteFrame &frame = *bank.FindFrame(0);
    const ColourTable &table = *bank.colourTables[0];
    for (int mode = 0; mode < 4; ++mode)
        ASSERT_NE(frame.ready.segments[mode], nullptr) << mode;
    for (const uint8_t effect : { 0x00, 0x10, 0x20, 0x30, 0x19, 0x39 })
        for (const int x : { 20, 21, -4, 313 }) {
            DrawFrame(display, bank, 0, x, 30, effect);
            std::vector<uint16_t> ready;
            for (int y = 30; y < 30 + frame.height; ++y)
                ready.insert(ready.end(), Row(y), Row(y) + kWidth);
            Restore(0, 30, kWidth, 30 + frame.height);
            int32_t cx = x, cy = 30, width = frame.width, height = frame.height, skipX = 0, skipY = 0;
            ASSERT_TRUE(ClipRect(cx, cy, width, height, skipX, skipY, display.screenClip));
            BlitRunLength(display, display.lockPointer + display.lockPitch * cy + 2 * cx, display.lockPitch,
                frame.pixels, table.entries, table.colours, table.rows, frame.width, frame.height, width, height, skipX,
                skipY, effect, nullptr);
            std::vector<uint16_t> looked;
            for (int y = 30; y < 30 + frame.height; ++y)
                looked.insert(looked.end(), Row(y), Row(y) + kWidth);
            Restore(0, 30, kWidth, 30 + frame.height);
            ASSERT_EQ(ready, looked) << "effect " << int { effect } << " at " << x;
        }
}

TEST(ColourRow, LevelsOutsideTheScaleAndShadedRowsOnPlainTablesDrawNothing)
{
    EXPECT_EQ(ColourRow(2, 5, 14), 3); // effect 0x25: 4/16 of the colour
    EXPECT_EQ(ColourRow(0, 0, 1), 0);
    EXPECT_EQ(ColourRow(0, 9, 1), 0);
    EXPECT_EQ(ColourRow(0, 1, 1), kBlackRow);
    EXPECT_EQ(ColourRow(0, 5, 1), kNoRow);
    EXPECT_EQ(ColourRow(1, 9, 1), kNoRow); // row 7
    for (uint32_t level = 10; level < 16; ++level)
        EXPECT_EQ(ColourRow(0, level, 14), kNoRow) << level;
    EXPECT_EQ(ColourRow(4, 0, 14), kNoRow);
}

TEST(FindFirstVisibleRow, StartsInsideTheRunThatCoversTheRowStart)
{
    // 4 wide: skip 1, copy 6 (rows 0 and 1), skip 5 (rows 1 and 2), copy 4.
    const uint8_t stream[] = { 1, 6, 1, 2, 3, 4, 5, 6, 5, 4, 7, 8, 9, 10 };
    RunState s = FindFirstVisibleRow(stream, 4, 1);
    EXPECT_EQ(s.run, 3); // the copy run, 3 cells into it
    EXPECT_EQ(*s.stream, 4);
    s = FindFirstVisibleRow(stream, 4, 2);
    EXPECT_EQ(s.run, -4); // inside the skip of 5
    EXPECT_EQ(*s.stream, 4);
}

} // namespace
} // namespace tarn
