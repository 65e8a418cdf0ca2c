// sprite_collision_test.cpp -- SpriteBank::Collides against decoded masks, margins, frame types
#include "engine/render/sprite_collision.h"

#include "tests/render/render_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace tarn {
namespace {

using test::DrawnFrame;

// The reference: both frames decoded to masks of opaque cells, B's cells kept only inside its
// margins, and every opaque cell of A looked up in B's mask at the same screen pixel.
bool MasksOverlap(const SprFrameSpec &a, int xA, int yA, const SprFrameSpec &b, int xB, int yB, int left = 0,
    int right = 0, int top = 0, int bottom = 0)
{
    for (int r = 0; r < a.height; ++r)
        for (int c = 0; c < a.width; ++c) {
            if (a.cells[r * a.width + c] < 0)
                continue;
            const int cb = xA + c - xB, rb = yA + r - yB;
            if (cb < left || cb >= b.width - right || rb < top || rb >= b.height - bottom)
                continue;
            if (b.cells[rb * b.width + cb] >= 0)
                return true;
        }
    return false;
}

struct CollisionTest : test::RenderFixture {
    std::vector<SprFrameSpec> frames;

    void Load(std::vector<SprFrameSpec> list)
    {
        frames = std::move(list);
        LoadBank(kLayout565, frames, { { false, test::TestColours(36) } });
    }
};

TEST_F(CollisionTest, RunsThatTouchDoNotCollideRunsThatOverlapDo)
{
    Load({ DrawnFrame({ "0000" }), DrawnFrame({ "...0", "0..." }), DrawnFrame({ "0" }), DrawnFrame({ "000000" }),
        DrawnFrame({ "......", "...0..", "......" }) });
    EXPECT_EQ(FramesCollide(display, bank, 0, 10, 5, 0, 14, 5, bank), 0);
    EXPECT_EQ(FramesCollide(display, bank, 0, 10, 5, 0, 13, 5, bank), 1);
    EXPECT_EQ(FramesCollide(display, bank, 0, 14, 5, 0, 10, 5, bank), 0);
    EXPECT_EQ(FramesCollide(display, bank, 0, 10, 5, 0, 10, 6, bank), 0); // rows touch
    // The copy run that wraps from row 0 into row 1 is tested in both rows.
    EXPECT_EQ(FramesCollide(display, bank, 1, 20, 20, 2, 23, 20, bank), 1);
    EXPECT_EQ(FramesCollide(display, bank, 1, 20, 20, 2, 20, 21, bank), 1);
    EXPECT_EQ(FramesCollide(display, bank, 1, 20, 20, 2, 21, 20, bank), 0);
    EXPECT_EQ(FramesCollide(display, bank, 1, 20, 20, 2, 23, 21, bank), 0);
    // A frame whose only opaque cell is in its middle row meets other frames only in that row.
    EXPECT_EQ(FramesCollide(display, bank, 4, 0, 0, 0, 0, 1, bank), 1);
    EXPECT_EQ(FramesCollide(display, bank, 4, 0, 0, 0, 0, 0, bank), 0);
    EXPECT_EQ(FramesCollide(display, bank, 4, 0, 0, 0, 0, 2, bank), 0);
    // A left margin of 3 hides B's first three columns.
    EXPECT_EQ(FramesCollide(display, bank, 2, 52, 0, 3, 50, 0, bank, 3, 0, 0, 0), 0);
    EXPECT_EQ(FramesCollide(display, bank, 2, 53, 0, 3, 50, 0, bank, 3, 0, 0, 0), 1);
    EXPECT_EQ(display.marginLeft, 3);
    // Margins that remove every column, or every row.
    EXPECT_EQ(FramesCollide(display, bank, 2, 53, 0, 3, 50, 0, bank, 3, 3, 0, 0), 0);
    EXPECT_EQ(FramesCollide(display, bank, 2, 53, 0, 3, 50, 0, bank, 0, 0, 1, 0), 0);
    // Frames far apart are rejected by the boxes; invalid numbers never collide.
    EXPECT_EQ(FramesCollide(display, bank, 0, 0, 0, 0, 200, 0, bank), 0);
    EXPECT_EQ(FramesCollide(display, bank, 0, 0, 0, 99, 0, 0, bank), 0);
}

TEST_F(CollisionTest, OnlyRunLengthFramesCollideWhateverTheirCellSize)
{
    std::vector<SprFrameSpec> list;
    for (const uint8_t type : { 5, 3, 1, 21, 0, 2, 4, 20 })
        list.push_back(DrawnFrame({ "00", "00" }, type));
    SprFrameSpec picture;
    picture.type = 8;
    picture.width = picture.height = 2;
    picture.pictureName = "none.gif";
    list.push_back(picture);
    Load(list);
    for (uint32_t a = 0; a < list.size(); ++a)
        for (uint32_t b = 0; b < list.size(); ++b)
            EXPECT_EQ(FramesCollide(display, bank, a, 0, 0, b, 1, 1, bank), a < 4 && b < 4) << a << " " << b;
}

TEST_F(CollisionTest, MatchesTheMaskReferenceAtRandomPlacesAndMargins)
{
    std::mt19937 random(5);
    auto makeFrame = [&](int width, int height, uint8_t type, int density) {
        SprFrameSpec frame;
        frame.type = type;
        frame.width = static_cast<uint16_t>(width);
        frame.height = static_cast<uint16_t>(height);
        // Runs of varying length, so that copy runs cross rows.
        bool opaque = false;
        while (static_cast<int>(frame.cells.size()) < width * height) {
            const int run = 1 + static_cast<int>(random() % (opaque ? density : 2 * width));
            for (int i = 0; i < run && static_cast<int>(frame.cells.size()) < width * height; ++i)
                frame.cells.push_back(opaque ? 1 : kTransparent);
            opaque = !opaque;
        }
        return frame;
    };
    std::vector<SprFrameSpec> list = { makeFrame(1, 1, 5, 1), makeFrame(5, 3, 3, 4), makeFrame(13, 9, 5, 6),
        makeFrame(40, 7, 3, 30), makeFrame(1, 20, 5, 3), makeFrame(200, 4, 5, 300), makeFrame(9, 9, 1, 2) };
    Load(list);
    for (int i = 0; i < 20000; ++i) {
        const uint32_t a = random() % list.size(), b = random() % list.size();
        const int xA = static_cast<int>(random() % 60) - 20, yA = static_cast<int>(random() % 30) - 10;
        const int xB = static_cast<int>(random() % 60) - 20, yB = static_cast<int>(random() % 30) - 10;
        int m[4] = { 0, 0, 0, 0 };
        if (random() % 3 == 0)
            for (int &margin : m)
                margin = static_cast<int>(random() % 5);
        const bool expected = MasksOverlap(list[a], xA, yA, list[b], xB, yB, m[0], m[1], m[2], m[3]);
        ASSERT_EQ(FramesCollide(display, bank, a, xA, yA, b, xB, yB, bank, m[0], m[1], m[2], m[3]), expected ? 1 : 0)
            << "frames " << a << " at " << xA << "," << yA << " and " << b << " at " << xB << "," << yB << " margins "
            << m[0] << " " << m[1] << " " << m[2] << " " << m[3];
    }
}

TEST(ApplyMargins, CountsFromTheFramesOwnEdges)
{
    DisplayState display;
    SetMargins(display, 2, 3, 1, 0);
    // A 10 x 5 frame already cut by 1 column on the left and 2 on the right.
    int32_t x = 100, y = 50, width = 7, height = 5, skipX = 1, skipY = 0;
    ASSERT_EQ(ApplyMargins(display, x, y, width, height, 10, 5, skipX, skipY), 1);
    EXPECT_EQ(skipX, 2);
    EXPECT_EQ(x, 101);
    EXPECT_EQ(width, 5); // columns 2..6: one more cut on the right, one on the left
    EXPECT_EQ(skipY, 1);
    EXPECT_EQ(y, 51);
    EXPECT_EQ(height, 4);
    SetMargins(display, 5, 5, 0, 0);
    x = 0, y = 0, width = 10, height = 5, skipX = 0, skipY = 0;
    EXPECT_EQ(ApplyMargins(display, x, y, width, height, 10, 5, skipX, skipY), 0);
}

} // namespace
} // namespace tarn
