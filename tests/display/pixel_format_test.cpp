// pixel_format_test.cpp -- layout detection, colour conversion and blend masks on real modes
#include "tests/display/display_fixture.h"

#include <array>
#include <bit>

namespace tarn {
namespace {

using PixelFormatTest = DisplayFixture;

// Worked values of the two 16-bit layouts, detected from the headless screen's 16-bit modes.
TEST_F(PixelFormatTest, WorkedValuesOfBothLayouts)
{
    // Each case lists the expected shifts (index of the lowest bit of the red, green and blue
    // masks), losses (8 minus each channel's width) and the two blend masks that
    // CreateDisplaySurfaces should derive from the presenter's 16-bit layout.
    const struct {
        const char *name;
        PixelLayout layout;
        uint32_t shifts[3], losses[3], half, quarter;
    } cases[] = {
        { "5-6-5", kLayout565, { 11, 5, 0 }, { 3, 2, 3 }, 0x7BEF7BEF, 0x39E739E7 },
        { "5-5-5", kLayout555, { 10, 5, 0 }, { 3, 3, 3 }, 0xBDEFBDEF, 0x9CE79CE7 },
    };
    // Each case builds its own HeadlessPlatform and DisplayState, so the layout is set on the
    // presenter before InitDisplay and detection see it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform p;
        p.presenter.sixteenBitLayout = c.layout;
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        ASSERT_EQ(d.pixelFormatValid, 1u);
        EXPECT_EQ(d.redMask, c.layout.redMask);
        EXPECT_EQ(d.greenMask, c.layout.greenMask);
        EXPECT_EQ(d.blueMask, c.layout.blueMask);
        EXPECT_EQ(d.redShift, c.shifts[0]);
        EXPECT_EQ(d.greenShift, c.shifts[1]);
        EXPECT_EQ(d.blueShift, c.shifts[2]);
        EXPECT_EQ(d.redLoss, c.losses[0]);
        EXPECT_EQ(d.greenLoss, c.losses[1]);
        EXPECT_EQ(d.blueLoss, c.losses[2]);
        // The expected half mask is the 16-bit word with each channel's top bit cleared, repeated
        // for two pixels: 5-6-5 gives 0xFFFF minus 0x8000, 0x0400 and 0x0010, which is 0x7BEF. For
        // 5-5-5 it gives 0xBDEF, where bit 15 stays set because it belongs to no channel.
        EXPECT_EQ(d.blendMaskHalf, c.half);
        // The quarter mask clears each channel's top two bits: 5-6-5 gives 0xFFFF minus 0xC000,
        // 0x0600 and 0x0018, which is 0x39E7.
        EXPECT_EQ(d.blendMaskQuarter, c.quarter);
    }
}

// Conversion drops each channel's low loss bits and places the rest at its shift. For
// 0x80,0x80,0x80 in 5-6-5: 16<<11 plus 32<<5 plus 16 gives 0x8000+0x0400+0x0010, which is 0x8410.
TEST_F(PixelFormatTest, RgbToPixelCases)
{
    const struct {
        PixelLayout layout;
        uint8_t r, g, b;
        uint32_t pixel;
    } cases[] = {
        { kLayout565, 255, 255, 0, 0xFFE0 },
        { kLayout565, 255, 0, 0, 0xF800 },
        { kLayout565, 0, 0, 255, 0x001F },
        { kLayout565, 7, 3, 7, 0 }, // only dropped bits
        { kLayout565, 8, 4, 8, 0x0821 }, // the lowest kept bit of each
        { kLayout565, 255, 255, 255, 0xFFFF },
        { kLayout565, 0x80, 0x80, 0x80, 0x8410 },
        { kLayout555, 255, 255, 0, 0x7FE0 },
        { kLayout555, 255, 0, 0, 0x7C00 },
        { kLayout555, 0, 0, 255, 0x001F },
        { kLayout555, 7, 7, 7, 0 },
        { kLayout555, 255, 255, 255, 0x7FFF },
        // A layout with blue on top: the masks decide, not a fixed order.
        { { 16, true, 0x001F, 0x07E0, 0xF800 }, 255, 0, 0, 0x001F },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "green mask " << c.layout.greenMask << " rgb " << int(c.r) << "," << int(c.g)
                                        << "," << int(c.b));
        HeadlessPlatform p;
        p.presenter.sixteenBitLayout = c.layout;
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        // In the last case the red mask is 0x001F, so red 255 lands in the low five bits.
        EXPECT_EQ(RgbToPixel(d, c.r, c.g, c.b), c.pixel);
    }
}

// Only 16-bit RGB layouts with three usable masks are valid; everything else converts to 0.
TEST_F(PixelFormatTest, InvalidFormatsConvertToZero)
{
    // The 10-bit case has a red mask of 0xFFC0, wider than the 8 bits an input channel carries.
    // The ChannelMasks test below shows such a mask being refused.
    const struct {
        const char *name;
        uint32_t bits;
        PixelLayout sixteen;
    } cases[] = {
        { "8 bits (palette indices)", 8, kLayout565 },
        { "24 bits", 24, kLayout565 },
        { "32 bits", 32, kLayout565 },
        { "16 bits, not RGB", 16, { 16, false, 0xF800, 0x07E0, 0x001F } },
        { "16 bits, no red mask", 16, { 16, true, 0, 0x07E0, 0x001F } },
        { "16 bits, no blue mask", 16, { 16, true, 0xF800, 0x07E0, 0 } },
        { "16 bits, a 10-bit channel", 16, { 16, true, 0xFFC0, 0x0020, 0x001F } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform p;
        p.presenter.sixteenBitLayout = c.sixteen;
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, c.bits), 1);
        // Surface creation still succeeds when the format is unusable; only pixelFormatValid and
        // RgbToPixel reflect the failure.
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1) << "the surfaces exist all the same";
        EXPECT_EQ(d.pixelFormatValid, 0u);
        // White and the two single-channel colours check that no channel leaks a nonzero value
        // through.
        const std::array<uint8_t, 3> colours[] = { { 255, 255, 255 }, { 255, 0, 0 }, { 0, 0, 255 } };
        for (const auto &rgb : colours)
            EXPECT_EQ(RgbToPixel(d, rgb[0], rgb[1], rgb[2]), 0u);
    }
}

// Validity is set only by CreateDisplaySurfaces. Both a mode change and a fresh InitDisplay clear
// it, so colours must be converted again after new surfaces exist.
TEST_F(PixelFormatTest, TheFormatIsInvalidAfterInitAndAfterAModeChange)
{
    EXPECT_EQ(RgbToPixel(display, 255, 255, 255), 0u) << "a fresh record";
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(display.pixelFormatValid, 1u);
    ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
    EXPECT_EQ(display.pixelFormatValid, 0u);
    EXPECT_EQ(RgbToPixel(display, 255, 0, 0), 0u);
    ASSERT_EQ(CreateDisplaySurfaces(display, kGameFlags, nullptr, nullptr), 1);
    // 0xF800 is pure red in 5-6-5, which the fixture's default screen gives here.
    EXPECT_EQ(RgbToPixel(display, 255, 0, 0), 0xF800u);
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    EXPECT_EQ(display.pixelFormatValid, 0u);
}

// With no primary surface and no back buffer there is nothing to read a format from, so detection
// must leave the record invalid rather than keep the old masks.
TEST_F(PixelFormatTest, DetectionWithoutAPrimaryLeavesTheFormatInvalid)
{
    ASSERT_TRUE(SetUpDisplay());
    display.primary.reset();
    display.backBuffer = nullptr;
    DetectPixelFormat(display);
    EXPECT_EQ(display.pixelFormatValid, 0u);
}

// (p >> 1) AND blendMaskHalf halves every channel of two packed pixels, and (p >> 2) AND
// blendMaskQuarter quarters them, with nothing spilling between channels or pixels.
TEST_F(PixelFormatTest, BlendMasksHalveAndQuarterEveryChannelOfTwoPixels)
{
    // An exhaustive check: every 16-bit value is paired with a second pixel in the upper half and
    // compared against per-channel integer division.
    for (const PixelLayout &layout : { kLayout565, kLayout555 }) {
        SCOPED_TRACE(testing::Message() << "green mask " << layout.greenMask);
        HeadlessPlatform p;
        p.presenter.sixteenBitLayout = layout;
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        const uint32_t masks[3] = { layout.redMask, layout.greenMask, layout.blueMask };
        // The scalar oracle: each channel on its own, divided.
        auto divide = [&](uint32_t pixel, uint32_t by) {
            uint32_t out = 0;
            for (uint32_t mask : masks) {
                const uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
                out |= ((((pixel & mask) >> shift) / by) << shift) & mask;
            }
            return out;
        };
        // The unused top bit of 5-5-5 is no channel: what lands there does not count.
        const uint32_t channels = (masks[0] | masks[1] | masks[2]) * 0x10001u;
        int mismatches = 0;
        for (uint32_t pixel = 0; pixel < 0x10000; ++pixel) {
            // 40503 is odd, so as pixel runs over all 16-bit values, other also takes each value
            // once.
            const uint32_t other = (pixel * 40503u) & 0xFFFF;
            const uint32_t pair = pixel | (other << 16);
            // Shifting the pair moves bits of each channel into the one below. The blend mask
            // clears exactly those spilled bits.
            const uint32_t half = (pair >> 1) & d.blendMaskHalf & channels;
            const uint32_t quarter = (pair >> 2) & d.blendMaskQuarter & channels;
            mismatches += half != (divide(pixel, 2) | (divide(other, 2) << 16));
            mismatches += quarter != (divide(pixel, 4) | (divide(other, 4) << 16));
        }
        // Mismatches are summed so one expectation reports the total instead of up to 131072
        // separate failures.
        EXPECT_EQ(mismatches, 0);
    }
}

// shift is the lowest set bit, bits the mask's width, loss is 8 minus bits, and top the highest
// mask bit. For 0x07E0 that is 5, 6, 2 and 0x0400. An empty mask and the 10-bit 0x03FF are
// refused.
TEST_F(PixelFormatTest, ChannelMasks)
{
    const struct {
        uint32_t mask;
        bool ok;
        uint32_t shift, bits, loss, top;
    } cases[] = {
        { 0xF800, true, 11, 5, 3, 0x8000 },
        { 0x07E0, true, 5, 6, 2, 0x0400 },
        { 0x001F, true, 0, 5, 3, 0x0010 },
        { 0x0001, true, 0, 1, 7, 0x0001 },
        { 0xFF000000, true, 24, 8, 0, 0x80000000 },
        { 0x0000, false, 0, 0, 0, 0 },
        { 0x03FF, false, 0, 0, 0, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "mask " << c.mask);
        ChannelFormat channel;
        ASSERT_EQ(AnalyseChannelMask(c.mask, channel), c.ok);
        // After a refusal the channel's fields are not compared.
        if (!c.ok)
            continue;
        EXPECT_EQ(channel.shift, c.shift);
        EXPECT_EQ(channel.bits, c.bits);
        EXPECT_EQ(channel.loss, c.loss);
        EXPECT_EQ(channel.top, c.top);
    }
}

} // namespace
} // namespace tarn
