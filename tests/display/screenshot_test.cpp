// screenshot_test.cpp -- the screenshot key's file names and the headless presenter's frame written there
#include "platform/screenshot.h"
#include "tests/display/display_fixture.h"
#include "tests/formats/bmp_file.h"

#include <filesystem>
#include <fstream>

namespace tarn {
namespace {

using test::BmpPixel;
using test::ReadFile;
using test::TempFolder;
using test::U32At;

// The name takes the lowest free number, not the one after the highest: with 0000 and 0002 present
// it is 0001.
TEST(Screenshot, NamesCountUpFromTheFirstFreeNumber)
{
    TempFolder folder("names");
    EXPECT_EQ(NextScreenshotPath(folder.path.string()), (folder.path / "tarnholme-0000.bmp").string());
    std::ofstream(folder.path / "tarnholme-0000.bmp") << "x";
    std::ofstream(folder.path / "tarnholme-0002.bmp") << "x";
    EXPECT_EQ(NextScreenshotPath(folder.path.string()), (folder.path / "tarnholme-0001.bmp").string());
}

TEST_F(DisplayFixture, TheHeadlessPresenterWritesThePresentedFrame)
{
    TempFolder folder("presenter");
    std::string written = "stale", error;
    // Before any present, the save fails with a message. written starts as "stale" so the check
    // below shows it is cleared, and no file is made.
    EXPECT_FALSE(SaveScreenshot(platform.presenter, folder.path.string(), written, error)) << "no frame yet";
    EXPECT_NE(error.find("no frame was shown"), std::string::npos) << error;
    EXPECT_TRUE(written.empty());
    EXPECT_FALSE(std::filesystem::exists(folder.path / "tarnholme-0000.bmp"));

    platform.presenter.sixteenBitLayout = kLayout555;
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(FillDrawingSurface(display, RgbToPixel(display, 0, 0, 255)), 1);
    // The box spans x 10 to 12 and y 20 to 21, as the checks at (12,21) and (13,21) show.
    DrawBox(10, 20, 3, 2, static_cast<uint16_t>(RgbToPixel(display, 255, 255, 0)));
    ASSERT_EQ(PresentFrame(display), 1);
    // Saving the same frame twice takes the next free names, 0000 then 0001.
    for (const char *name : { "tarnholme-0000.bmp", "tarnholme-0001.bmp" }) {
        ASSERT_TRUE(SaveScreenshot(platform.presenter, folder.path.string(), written, error)) << error;
        EXPECT_EQ(written, (folder.path / name).string());
    }
    const std::vector<uint8_t> bmp = ReadFile(folder.path / "tarnholme-0001.bmp");
    // 54 header bytes plus 200 rows of 960 bytes. 320 * 3 is already a multiple of 4, so the rows
    // have no padding.
    ASSERT_EQ(bmp.size(), 54u + 320 * 3 * 200);
    EXPECT_EQ(U32At(bmp, 18), 320u);
    EXPECT_EQ(U32At(bmp, 22), 200u);
    // BmpPixel gives blue, green, red: the blue background is {255,0,0} and the yellow box
    // {0,255,255}.
    EXPECT_EQ((BmpPixel(bmp, 0, 0)), (std::array<uint8_t, 3> { 255, 0, 0 }));
    EXPECT_EQ((BmpPixel(bmp, 10, 20)), (std::array<uint8_t, 3> { 0, 255, 255 }));
    EXPECT_EQ((BmpPixel(bmp, 12, 21)), (std::array<uint8_t, 3> { 0, 255, 255 }));
    EXPECT_EQ((BmpPixel(bmp, 13, 21)), (std::array<uint8_t, 3> { 255, 0, 0 }));
}

} // namespace
} // namespace tarn
