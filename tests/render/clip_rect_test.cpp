// clip_rect_test.cpp -- ClipRect against a rectangle with exclusive right and bottom edges
#include "engine/render/clip_rect.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarn {
namespace {

// Each case gives the rectangle's position and size, whether any of it shows, and the clipped
// result. The skip values count the cells cut from the left and top. For example, "left -3" moves
// x to 0 and skips 3 columns, leaving width 10. Since 320 is an exclusive edge, x 319 keeps only 1
// column and x 320 keeps nothing.
TEST(ClipRect, CutsAndSkipsAtEachEdge)
{
    const ScreenClip clip { 0, 0, 320, 200 };
    const struct {
        const char *name;
        int32_t x, y, width, height;
        int visible;
        int32_t outX, outY, outWidth, outHeight, skipX, skipY;
    } cases[] = {
        { "inside", 10, 20, 13, 9, 1, 10, 20, 13, 9, 0, 0 },
        { "left -3", -3, 0, 13, 9, 1, 0, 0, 10, 9, 3, 0 },
        { "right - 1", 319, 0, 13, 9, 1, 319, 0, 1, 9, 0, 0 },
        { "right", 320, 0, 13, 9, 0, 0, 0, 0, 0, 0, 0 },
        { "reaching the right edge", 307, 0, 13, 9, 1, 307, 0, 13, 9, 0, 0 },
        { "top", 0, -4, 13, 9, 1, 0, 0, 13, 5, 0, 4 },
        { "bottom", 0, 195, 13, 9, 1, 0, 195, 13, 5, 0, 0 },
        { "wholly left", -13, 0, 13, 9, 0, 0, 0, 0, 0, 0, 0 },
        { "zero width", 5, 5, 0, 9, 0, 0, 0, 0, 0, 0, 0 },
        { "both sides", -10, -10, 400, 300, 1, 0, 0, 320, 200, 10, 10 },
        { "far positions", INT_MAX, INT_MIN, 65535, 65535, 0, 0, 0, 0, 0, 0, 0 },
    };
    for (const auto &c : cases) {
        // The skips start at -1, so a case that expects 0 shows that ClipRect really wrote them.
        int32_t x = c.x, y = c.y, width = c.width, height = c.height, skipX = -1, skipY = -1;
        ASSERT_EQ(ClipRect(x, y, width, height, skipX, skipY, clip), c.visible) << c.name;
        // When nothing is visible, the outputs are not checked.
        if (!c.visible)
            continue;
        EXPECT_EQ(x, c.outX) << c.name;
        EXPECT_EQ(y, c.outY) << c.name;
        EXPECT_EQ(width, c.outWidth) << c.name;
        EXPECT_EQ(height, c.outHeight) << c.name;
        EXPECT_EQ(skipX, c.skipX) << c.name;
        EXPECT_EQ(skipY, c.skipY) << c.name;
    }
}

TEST(DrawingClip, StaysInsideTheDisplay)
{
    DisplayState display;
    display.width = 320;
    display.height = 200;
    display.screenClip = { -5, 10, 400, 300 };
    const ScreenClip clip = DrawingClip(display);
    EXPECT_EQ(clip.left, 0);
    EXPECT_EQ(clip.top, 10);
    EXPECT_EQ(clip.right, 320);
    EXPECT_EQ(clip.bottom, 200);
}

} // namespace
} // namespace tarn
