// image_surface_test.cpp -- Image: 24-bit preparation, picture surfaces and colour tables
#include "engine/image/image.h"

#include "tests/display/display_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace tarn {
namespace {

struct ImageSurfaceTest : DisplayFixture {
    // An owned picture of `bits` bits with the given pixel bytes and a palette of
    // 2^bits colours (i, 2i, 3i) when `withPalette`.
    void Make(Image &image, uint32_t width, uint32_t height, uint8_t bits, const std::vector<uint8_t> &bytes,
        bool withPalette = true)
    {
        image.Free();
        image.width = width;
        image.height = height;
        image.bitsPerPixel = bits;
        image.pixels = AllocatePictureBytes(bytes.size());
        std::memcpy(image.pixels, bytes.data(), bytes.size());
        image.owned = IMAGE_OWNS_PIXELS;
        if (withPalette && bits <= 8) {
            const size_t colours = size_t { 1 } << bits;
            image.palette = AllocatePictureBytes(3 * colours);
            for (size_t i = 0; i < colours; ++i) {
                image.palette[3 * i] = static_cast<uint8_t>(i);
                image.palette[3 * i + 1] = static_cast<uint8_t>(2 * i);
                image.palette[3 * i + 2] = static_cast<uint8_t>(3 * i);
            }
            image.owned |= IMAGE_OWNS_PALETTE;
        }
    }

    // The surface's pixel at (x, y) as an unsigned value of its depth.
    static uint32_t PixelAt(const Surface &surface, uint32_t x, uint32_t y)
    {
        const uint8_t *p = surface.memory.get() + y * surface.pitch + x * surface.bytesPerPixel;
        return surface.bytesPerPixel == 1 ? p[0] : static_cast<uint32_t>(p[0] | p[1] << 8);
    }
};

TEST_F(ImageSurfaceTest, TrueColourPicturesBecomeDisplayPixels)
{
    ASSERT_TRUE(SetUpDisplay());
    Image image;
    Make(image, 3, 1, 24, { 255, 255, 0, 255, 0, 0, 0, 0, 255 }, false);
    ASSERT_EQ(image.Prepare(&display), 1);
    EXPECT_EQ(image.bitsPerPixel, 16);
    const uint16_t expected[] = { 0xFFE0, 0xF800, 0x001F };
    EXPECT_EQ(std::memcmp(image.pixels, expected, 6), 0);

    std::unique_ptr<Surface> surface;
    ASSERT_EQ(image.CreateSurface(display, surface), 1);
    for (uint32_t x = 0; x < 3; ++x)
        EXPECT_EQ(PixelAt(*surface, x, 0), expected[x]);
    EXPECT_TRUE(surface->hasSourceColourKey);
    EXPECT_EQ(surface->sourceColourKey.low, 0u);
    std::unique_ptr<ColourTable> table;
    EXPECT_EQ(image.BuildColourTable(display, table), 0); // no palette
    EXPECT_EQ(table, nullptr);

    // Without a known 16-bit format the conversion gives black.
    Make(image, 1, 1, 24, { 255, 255, 255 }, false);
    ASSERT_EQ(image.Prepare(nullptr), 1);
    EXPECT_EQ(image.pixels[0] | image.pixels[1], 0);
}

TEST_F(ImageSurfaceTest, SurfacesCopyEveryLayoutOnEightAndSixteenBitDisplays)
{
    for (const uint32_t depth : { 8u, 16u }) {
        ASSERT_TRUE(SetUpDisplay(320, 200, depth));
        Image image;
        std::unique_ptr<Surface> surface;
        // Indexes above the 2-colour palette (255) read the table's black padding on 16 bits.
        Make(image, 3, 2, 1, { 0, 1, 255, 1, 0, 1 });
        ASSERT_EQ(image.CreateSurface(display, surface), 1) << depth;
        const std::vector<uint8_t> indexes = { 0, 1, 255, 1, 0, 1 };
        for (uint32_t i = 0; i < 6; ++i) {
            const uint32_t index = indexes[i];
            const uint32_t expected = depth == 8 ? index
                : index < 2 ? RgbToPixel(display, static_cast<uint8_t>(index), static_cast<uint8_t>(2 * index),
                      static_cast<uint8_t>(3 * index))
                            : 0;
            EXPECT_EQ(PixelAt(*surface, i % 3, i / 3), expected) << depth << " pixel " << i;
        }

        // A packed 16-colour picture: high nibble first.
        Make(image, 4, 1, 4, { 1, 2, 14, 15 });
        ASSERT_EQ(image.Prepare(&display), 1);
        ASSERT_EQ(image.CreateSurface(display, surface), 1) << depth;
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t index = image.palette[0] + static_cast<uint8_t>(std::vector<int> { 1, 2, 14, 15 }[x]);
            const uint32_t expected = depth == 8 ? index : RgbToPixel(display, index, 2 * index, 3 * index);
            EXPECT_EQ(PixelAt(*surface, x, 0), expected) << depth << " packed " << x;
        }

        // A 16-bit picture: copied as it is on 16 bits, refused on 8.
        Make(image, 1, 1, 16, { 0x34, 0x12 }, false);
        EXPECT_EQ(image.CreateSurface(display, surface), depth == 16 ? 1 : 0) << depth;
        if (depth == 16)
            EXPECT_EQ(PixelAt(*surface, 0, 0), 0x1234u);
        else
            EXPECT_EQ(surface, nullptr);

        // A palette-indexed picture without a palette, and an empty record, are refused.
        Make(image, 1, 1, 8, { 0 }, false);
        EXPECT_EQ(image.CreateSurface(display, surface), 0);
        image.Free();
        EXPECT_EQ(image.CreateSurface(display, surface), 0);
    }
}

TEST_F(ImageSurfaceTest, ColourTablesHoldTwoToTheBitsColours)
{
    ASSERT_TRUE(SetUpDisplay());
    Image image;
    Make(image, 1, 1, 1, { 0 });
    std::unique_ptr<ColourTable> table;
    ASSERT_EQ(image.BuildColourTable(display, table), 1);
    EXPECT_EQ(table->colours, 2u);
    EXPECT_EQ(table->entries[1], RgbToPixel(display, 1, 2, 3));
    EXPECT_EQ(table->entries[255], 0);
}

} // namespace
} // namespace tarn
