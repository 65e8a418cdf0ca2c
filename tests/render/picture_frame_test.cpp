// picture_frame_test.cpp -- picture frames: colour-keyed, clipped copies of picture surfaces
#include "engine/render/picture_blit.h"

#include "engine/render/sprite_draw.h"
#include "tests/image/picture_fixtures.h"
#include "tests/render/render_fixture.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

struct PictureFrameTest : test::RenderFixture {
    // An 8 x 4 picture of indexes 40, 80, 120 and 0 in columns, colour i = (i, 2i, 3i).
    void LoadPictureBank(
        uint8_t keyIndex, uint16_t sourceX = 0, uint16_t sourceY = 0, uint16_t width = 8, uint16_t height = 4)
    {
        platform.presenter.sixteenBitLayout = kLayout565;
        ASSERT_TRUE(SetUpDisplay());
        folder = test::BankFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        test::Bytes pixels;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                pixels.push_back(static_cast<uint8_t>(std::vector<int> { 40, 80, 120, 0 }[x % 4]));
        test::WriteBytes(folder + "pic.gif", test::SimpleGif(8, 4, 8, pixels));
        SprFrameSpec frame;
        frame.type = 8;
        frame.width = width;
        frame.height = height;
        frame.sourceX = sourceX;
        frame.sourceY = sourceY;
        frame.keyIndex = keyIndex;
        frame.pictureName = "pic.gif";
        test::WriteBytes(folder + "PIC.SPR", WriteSpr({ frame }));
        bank.Load(display, (folder + "PIC.SPR").c_str());
        ASSERT_NE(bank.pictureSurfaces[0], nullptr);
    }

    uint16_t Colour(int index)
    {
        return static_cast<uint16_t>(RgbToPixel(
            display, static_cast<uint8_t>(index), static_cast<uint8_t>(2 * index), static_cast<uint8_t>(3 * index)));
    }
};

TEST_F(PictureFrameTest, TheKeyIndexColourIsLeftOutAndTheLockEnded)
{
    LoadPictureBank(80);
    ASSERT_TRUE(FillDrawingSurface(display, 0x1234));
    ASSERT_EQ(BeginDrawing(display), 1);
    DrawFrame(display, bank, 0, 10, 20, 0);
    EXPECT_EQ(display.locked, 0u); // the copy needs the surface unlocked
    for (int x = 0; x < 8; ++x) {
        const int index = std::vector<int> { 40, 80, 120, 0 }[x % 4];
        // Index 0 is black, copied: the key is index 80's pixel, not the surface's own key.
        EXPECT_EQ(Pixel(10 + x, 21), index == 80 ? 0x1234 : Colour(index)) << x;
    }
    EXPECT_EQ(Pixel(9, 21), 0x1234);
    EXPECT_EQ(Pixel(18, 21), 0x1234);
}

TEST_F(PictureFrameTest, ClippedToThePictureAndToTheScreen)
{
    LoadPictureBank(0, 5, 1, 10, 10); // the rectangle runs past the picture's right and bottom
    ASSERT_TRUE(FillDrawingSurface(display, 0x1234));
    DrawFrame(display, bank, 0, -1, 198, 0);
    // Picture columns 5..7 of rows 1..; the screen cuts column 5 and the rows below 199.
    EXPECT_EQ(Pixel(0, 198), Colour(120));
    EXPECT_EQ(Pixel(1, 198), 0x1234); // index 0, the key
    EXPECT_EQ(Pixel(2, 198), 0x1234); // past the picture
    EXPECT_EQ(Pixel(0, 199), Colour(120));

    // A key index beyond the picture's palette reads the table's padding: black, and stays inside.
    EXPECT_EQ(BlitPicture(display, 0, 0, bank.pictureSurfaces[0].get(), 100, 0, 4, 4, 0), 1); // nothing left
}

} // namespace
} // namespace tarn
