// surface_test.cpp -- system-memory surfaces: creation, lock, blits with colour keys, fills, flips
#include "engine/display/surface.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarn {
namespace {

// Reads the 16-bit pixel at byte y * pitch + 2 * x. memcpy avoids unaligned access, and the row
// offset is widened to ptrdiff_t before the multiply.
uint16_t Pixel16(const Surface &s, int x, int y)
{
    uint16_t value = 0;
    std::memcpy(&value, s.memory.get() + static_cast<ptrdiff_t>(y) * s.pitch + 2 * x, 2);
    return value;
}

void SetPixel16(Surface &s, int x, int y, uint16_t value)
{
    std::memcpy(s.memory.get() + static_cast<ptrdiff_t>(y) * s.pitch + 2 * x, &value, 2);
}

// Pitches round each row up to 4 bytes: 3 * 2 = 6 gives 8, 5 * 3 = 15 gives 16, and 5 * 4 = 20
// stays 20.
TEST(Surface, CreationRefusesBadSizesAndDepths)
{
    const struct {
        uint32_t width, height, bits;
        bool ok;
        int32_t pitch;
    } cases[] = {
        { 320, 200, 16, true, 640 },
        { 3, 2, 16, true, 8 }, // rows start on 4-byte boundaries
        { 5, 1, 8, true, 8 },
        { 5, 1, 24, true, 16 },
        { 5, 1, 32, true, 20 },
        { 0, 1, 16, false, 0 },
        { 1, 0, 16, false, 0 },
        { kMaxSurfaceSide + 1, 1, 16, false, 0 },
        { 1, kMaxSurfaceSide + 1, 16, false, 0 },
        { 8, 8, 12, false, 0 },
        { 8, 8, 0, false, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        // Only the depth is varied; the rest of the 5-6-5 layout is kept.
        PixelLayout layout = kLayout565;
        layout.bitsPerPixel = c.bits;
        const std::unique_ptr<Surface> s = CreateSurface(c.width, c.height, layout);
        // A refused size or depth comes back as a null pointer.
        ASSERT_EQ(s != nullptr, c.ok);
        if (!s)
            continue;
        EXPECT_EQ(s->pitch, c.pitch);
        EXPECT_EQ(s->bytesPerPixel, c.bits / 8);
        EXPECT_FALSE(s->locked);
        EXPECT_FALSE(s->hasSourceColourKey);
        // Every byte of a new surface, row padding included, is zero.
        for (int32_t i = 0; i < s->pitch * static_cast<int32_t>(c.height); ++i)
            ASSERT_EQ(s->memory[i], 0);
    }
}

TEST(Surface, BlitCopiesRectanglesAndLeavesKeyedPixelsOut)
{
    auto source = CreateSurface(4, 2, kLayout565);
    auto dest = CreateSurface(6, 3, kLayout565);
    // Value 0 appears three times, for the black key below. 0xF800 is the top of the key range
    // used later.
    const uint16_t values[2][4] = { { 0, 1, 2, 0xF800 }, { 3, 0, 0xF800, 4 } };
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            SetPixel16(*source, x, y, values[y][x]);
    ASSERT_TRUE(FillSurface(*dest, nullptr, 0x7777));

    // Right and bottom are exclusive: {2,1,6,3} covers 4 by 2 pixels, the source's size. A 5-wide
    // rect against a 4-wide one is refused below as stretching.
    const SurfaceRect to { 2, 1, 6, 3 };
    // Low and high are both 0, so only pixels equal to 0 are left out and the fill shows through.
    const ColourKey black { 0, 0 };
    ASSERT_TRUE(BlitSurface(*dest, &to, *source, nullptr, &black));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Pixel16(*dest, 2 + x, 1 + y), values[y][x] == 0 ? 0x7777 : values[y][x]) << x << "," << y;
    // (1,1), just left of the target rectangle, keeps the fill.
    EXPECT_EQ(Pixel16(*dest, 1, 1), 0x7777);

    // A key range, as an override key with different low and high values.
    const ColourKey range { 1, 0xF800 };
    // The fill is redone so pixels from the first blit cannot pass for this one's.
    ASSERT_TRUE(FillSurface(*dest, nullptr, 0x7777));
    ASSERT_TRUE(BlitSurface(*dest, &to, *source, nullptr, &range));
    // The range is inclusive at both ends. Source 1 (dest 3,1) and 0xF800 (dest 5,1) are left out,
    // and 0, below the range, is copied.
    EXPECT_EQ(Pixel16(*dest, 2, 1), 0); // 0 is below the range
    EXPECT_EQ(Pixel16(*dest, 3, 1), 0x7777);
    EXPECT_EQ(Pixel16(*dest, 5, 1), 0x7777);

    // No key: everything is copied.
    ASSERT_TRUE(BlitSurface(*dest, &to, *source, nullptr));
    EXPECT_EQ(Pixel16(*dest, 2, 1), 0);
    EXPECT_EQ(Pixel16(*dest, 5, 1), 0xF800);
}

TEST(Surface, BlitRefusals)
{
    auto a = CreateSurface(8, 8, kLayout565);
    auto b = CreateSurface(8, 8, kLayout565);
    auto wide = CreateSurface(8, 8, kLayoutX888);
    // empty has zero width, and negative starts left of the surface.
    const SurfaceRect small { 0, 0, 4, 4 }, other { 0, 0, 5, 4 }, outside { 6, 6, 10, 10 }, empty { 2, 2, 2, 4 },
        negative { -1, 0, 3, 4 };
    EXPECT_FALSE(BlitSurface(*a, &small, *b, &other)) << "no stretching";
    EXPECT_FALSE(BlitSurface(*a, &outside, *b, &small));
    EXPECT_FALSE(BlitSurface(*a, &negative, *b, &small));
    EXPECT_FALSE(BlitSurface(*a, &empty, *b, &empty));
    EXPECT_FALSE(BlitSurface(*a, nullptr, *wide, nullptr)) << "depths differ";
    EXPECT_FALSE(BlitSurface(*a, nullptr, *a, nullptr)) << "same surface";
    int32_t pitch = 0;
    uint8_t *memory = nullptr;
    ASSERT_TRUE(b->Lock(pitch, memory));
    EXPECT_FALSE(BlitSurface(*a, nullptr, *b, nullptr)) << "source locked";
    EXPECT_FALSE(BlitSurface(*b, nullptr, *a, nullptr)) << "destination locked";
    // A fill is refused on a locked surface, and a rectangle past the edge is refused as well.
    EXPECT_FALSE(FillSurface(*b, nullptr, 1)) << "locked";
    EXPECT_FALSE(FillSurface(*a, &outside, 1));
    EXPECT_TRUE(b->Unlock());
    // A second unlock fails: only a locked surface can be unlocked.
    EXPECT_FALSE(b->Unlock());
    EXPECT_TRUE(BlitSurface(*a, nullptr, *b, nullptr));
}

TEST(Surface, FillWritesEveryDepth)
{
    // The four layouts cover 1, 2, 3 and 4 bytes per pixel.
    for (const PixelLayout &layout : { kLayoutIndexed8, kLayout565, kLayout888, kLayoutX888 }) {
        SCOPED_TRACE(layout.bitsPerPixel);
        auto s = CreateSurface(5, 3, layout);
        const SurfaceRect rect { 1, 1, 4, 2 };
        // The value is cut to the depth, low byte first. The 8-bit surface gets 0xD4; the 16-bit
        // one gets D4 then C3.
        ASSERT_TRUE(FillSurface(*s, &rect, 0xA1B2C3D4));
        const uint32_t bytes = layout.bitsPerPixel / 8;
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const uint8_t *p = s->memory.get() + y * s->pitch + x * bytes;
                // The rect {1,1,4,2} covers x 1 to 3 on row 1 only.
                const bool inside = x >= 1 && x < 4 && y == 1;
                for (uint32_t i = 0; i < bytes; ++i)
                    EXPECT_EQ(p[i], inside ? static_cast<uint8_t>(0xA1B2C3D4u >> (8 * i)) : 0) << x << "," << y;
            }
    }
}

TEST(Surface, FlipNeedsABackBufferAndNoLock)
{
    auto front = CreateSurface(2, 2, kLayout565);
    // With no attached surface there is nothing to flip with.
    EXPECT_FALSE(FlipChain(*front));
    front->attached = CreateSurface(2, 2, kLayout565);
    const uint8_t *f = front->memory.get();
    const uint8_t *b = front->attached->memory.get();
    int32_t pitch = 0;
    uint8_t *memory = nullptr;
    ASSERT_TRUE(front->attached->Lock(pitch, memory));
    // A locked back buffer blocks the flip.
    EXPECT_FALSE(FlipChain(*front));
    front->attached->Unlock();
    ASSERT_TRUE(FlipChain(*front));
    // The flip exchanges memory blocks, so the old back block is now the front.
    EXPECT_EQ(front->memory.get(), b);
    EXPECT_EQ(front->attached->memory.get(), f);
}

} // namespace
} // namespace tarn
