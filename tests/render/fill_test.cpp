// fill_test.cpp -- FillRect in its four modes and levels, and BlendColour
#include "engine/render/fill.h"

#include "tests/display/display_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

// The fixture keeps a copy of the screen in `screen`. Each fill goes both to the display and to
// ReferenceFill on that copy, then the two are compared.
struct FillTest : DisplayFixture {
    std::vector<uint16_t> screen;

    void SetUpLayout(const PixelLayout &layout)
    {
        platform.presenter.sixteenBitLayout = layout;
        ASSERT_TRUE(SetUpDisplay());
        screen.assign(320 * 200, 0);
        // The background is filled by a linear congruential sequence with seed 3. Its bits from 11
        // upward, cut to 16, give varied pixels in every channel.
        uint32_t state = 3;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                state = state * 1103515245u + 12345u;
                screen[y * 320 + x] = static_cast<uint16_t>(state >> 11);
                PutPixel(x, y, screen[y * 320 + x]);
            }
    }

    // The reference fill, one pixel at a time on 16-bit values.
    void ReferenceFill(int x, int y, int width, int height, uint8_t effect, uint16_t colour)
    {
        // The high nibble picks the blend mode and the low nibble the level. Every level except 0
        // and 9 first darkens the colour toward black. The weight is 288 - 32 * level, so level 1
        // gives 256 (black) and level 5 gives 128 (half).
        const int mode = effect >> 4, level = effect & 15;
        uint32_t c = colour;
        if (level != 0 && level != 9)
            c = BlendColour(display, c, 0, 288 - 32 * level);
        // The masks keep each shifted channel from borrowing bits from its neighbour. They are cut
        // to 16 bits to match the pixel size.
        const uint32_t h16 = display.blendMaskHalf & 0xFFFF, q16 = display.blendMaskQuarter & 0xFFFF;
        for (int sy = std::max(y, 0); sy < std::min(y + height, 200); ++sy)
            for (int sx = std::max(x, 0); sx < std::min(x + width, 320); ++sx) {
                uint16_t &d = screen[sy * 320 + sx];
                const uint32_t h = (d >> 1) & h16;
                // Mode 0 writes the colour. Mode 1 writes 3/4 of the colour plus 1/4 of the old
                // pixel, mode 2 half of each, and mode 3 1/4 of the colour plus 3/4 of the old
                // pixel, with each part rounded down.
                const uint32_t results[4] = { c, ((c >> 2) & q16) + ((c >> 1) & h16) + ((d >> 2) & q16),
                    ((c >> 1) & h16) + h, ((c >> 2) & q16) + h + ((h >> 1) & q16) };
                d = static_cast<uint16_t>(results[mode]);
            }
    }

    void ExpectScreen(const char *what)
    {
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                uint8_t *memory = nullptr;
                int32_t pitch = 0;
                ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
                uint16_t value;
                std::memcpy(&value, memory + y * pitch + 2 * x, 2);
                ASSERT_EQ(value, screen[y * 320 + x]) << what << " at " << x << "," << y;
            }
    }
};

TEST_F(FillTest, EveryModeAndLevelMatchesThePixelByPixelFill)
{
    for (const PixelLayout layout : { kLayout565, kLayout555 }) {
        SetUpLayout(layout);
        const struct {
            int x, y, width, height;
        } rects[] = { { 10, 10, 7, 3 }, { 11, 20, 1, 2 }, { 13, 30, 2, 2 }, { -5, -5, 20, 10 }, { 310, 190, 30, 30 },
            { 0, 100, 320, 1 } };
        // Effects run up to 0x39 in modes 0 to 3. Levels 10 to 15 are skipped.
        for (int effect = 0; effect < 0x3A; ++effect) {
            if ((effect & 15) > 9)
                continue;
            for (const auto &r : rects) {
                const uint16_t colour = static_cast<uint16_t>(0x9E3779B9u >> (effect % 16));
                FillRect(display, r.x, r.y, r.width, r.height, static_cast<uint8_t>(effect), colour);
                ReferenceFill(r.x, r.y, r.width, r.height, static_cast<uint8_t>(effect), colour);
            }
        }
        // The screen is compared only once, after every fill, so an early wrong pixel also has to
        // survive the later blends.
        ExpectScreen(layout.redMask == 0xF800 ? "5-6-5" : "5-5-5");
    }
}

TEST_F(FillTest, QuarterWhiteOverBlackAndWhiteAndTheLevelEnds)
{
    ASSERT_TRUE(SetUpDisplay());
    const uint16_t white = 0xFFFF;
    DrawBox(0, 0, 4, 1, 0);
    DrawBox(0, 1, 4, 1, white);
    FillRect(display, 0, 0, 4, 2, 0x30, white);
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    auto pixel = [&](int x, int y) {
        uint16_t v;
        std::memcpy(&v, memory + y * pitch + 2 * x, 2);
        return v;
    };
    // White is (31, 63, 31), and a quarter of each channel, shifted down by 2, gives (7, 15, 7).
    EXPECT_EQ(pixel(0, 0), (7 << 11) | (15 << 5) | 7); // a quarter of each channel, rounded down
    // Over white: a quarter plus three quarters, each rounded down, stays inside every channel.
    EXPECT_EQ(pixel(1, 1), (29 << 11) | (61 << 5) | 29);

    // At level 1 the colour becomes black, while levels 0 and 9 keep it unchanged.
    const uint16_t colour = static_cast<uint16_t>(RgbToPixel(display, 200, 100, 40));
    FillRect(display, 0, 2, 1, 1, 0x01, colour);
    FillRect(display, 1, 2, 1, 1, 0x00, colour);
    FillRect(display, 2, 2, 1, 1, 0x09, colour);
    EXPECT_EQ(pixel(0, 2), 0);
    EXPECT_EQ(pixel(1, 2), colour);
    EXPECT_EQ(pixel(2, 2), colour);
}

TEST_F(FillTest, NothingVisibleLeavesTheLockAsItWas)
{
    ASSERT_TRUE(SetUpDisplay());
    const uint32_t locks = display.backBuffer->lockCount;
    // The four fills have zero width, sit past the right edge, end exactly at the left edge, and
    // use mode 4.
    FillRect(display, 10, 10, 0, 5, 0, 0xFFFF);
    FillRect(display, 400, 10, 5, 5, 0, 0xFFFF);
    FillRect(display, -10, 10, 10, 5, 0, 0xFFFF);
    FillRect(display, 10, 10, 5, 5, 0x40, 0xFFFF);
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(display.backBuffer->lockCount, locks);
    FillRect(display, 10, 10, 5, 5, 0, 0xFFFF);
    EXPECT_EQ(display.locked, 1u); // stays locked, as with sprites
}

TEST_F(FillTest, BlendColourEndsAndMidpoint)
{
    ASSERT_TRUE(SetUpDisplay());
    uint32_t state = 17;
    for (int i = 0; i < 1000; ++i) {
        state = state * 1103515245u + 12345u;
        const uint32_t a = state >> 16;
        state = state * 1103515245u + 12345u;
        const uint32_t b = state >> 16;
        ASSERT_EQ(BlendColour(display, a, b, 0), a);
        ASSERT_EQ(BlendColour(display, a, b, 256), b);
    }
    // Half of 31 is rounded down to 15 in both the red and blue channels.
    const uint32_t mixed = BlendColour(display, 0xF800, 0x001F, 128);
    EXPECT_EQ(mixed, (15u << 11) | 15u); // half red (31 -> 15) plus half blue (31 -> 15)
    // Darkening by the level's weight: level 5 keeps half of the colour.
    EXPECT_EQ(BlendColour(display, 0xFFFF, 0, 288 - 32 * 5), (15u << 11) | (31u << 5) | 15u);
}

} // namespace
} // namespace tarn
