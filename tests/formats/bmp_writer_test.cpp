// bmp_writer_test.cpp -- frames of every pixel layout as 24-bit BMP files, and the frames refused
#include "formats/bmp_writer.h"
#include "tests/formats/bmp_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tarn {
namespace {

using test::BmpPixel;
using test::ReadFile;
using test::TempFolder;
using test::U16At;
using test::U32At;

// The rows hold 4 pixels but the width is 3. With an 8-byte pitch, the fourth column is skipped.
TEST(BmpWriter, HeaderAndPixelsOfA565Frame)
{
    // 3 x 2: rows of 9 bytes padded to 12.
    const uint16_t pixels[2][4] = { { 0xF800, 0x07E0, 0x001F, 0 }, { 0xFFFF, 0x0000, 0x8410, 0 } };
    // No masks or depth are set. The expected colours below show the frame's default fields decode
    // as 5-6-5 at 16 bits.
    FrameView frame;
    frame.pixels = reinterpret_cast<const uint8_t *>(pixels);
    frame.width = 3;
    frame.height = 2;
    frame.pitch = 8;
    const std::vector<uint8_t> bmp = EncodeBmp(frame);
    // 54 header bytes plus 2 rows: 3 * 3 = 9 bytes padded to 12.
    ASSERT_EQ(bmp.size(), 54u + 2 * 12);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[1], 'M');
    // The standard BMP fields: file size (2), pixel data offset (10), info header size (14), width
    // and height (18, 22), planes (26), bit count (28), no compression (30) and image size (34).
    EXPECT_EQ(U32At(bmp, 2), bmp.size());
    EXPECT_EQ(U32At(bmp, 10), 54u);
    EXPECT_EQ(U32At(bmp, 14), 40u);
    EXPECT_EQ(U32At(bmp, 18), 3u);
    EXPECT_EQ(U32At(bmp, 22), 2u);
    EXPECT_EQ(U16At(bmp, 26), 1);
    EXPECT_EQ(U16At(bmp, 28), 24);
    EXPECT_EQ(U32At(bmp, 30), 0u);
    EXPECT_EQ(U32At(bmp, 34), 24u);
    // 0xF800 is full red, stored blue-green-red as {0,0,255}.
    EXPECT_EQ((BmpPixel(bmp, 0, 0)), (std::array<uint8_t, 3> { 0, 0, 255 }));
    EXPECT_EQ((BmpPixel(bmp, 1, 0)), (std::array<uint8_t, 3> { 0, 255, 0 }));
    EXPECT_EQ((BmpPixel(bmp, 2, 0)), (std::array<uint8_t, 3> { 255, 0, 0 }));
    EXPECT_EQ((BmpPixel(bmp, 0, 1)), (std::array<uint8_t, 3> { 255, 255, 255 }));
    EXPECT_EQ((BmpPixel(bmp, 1, 1)), (std::array<uint8_t, 3> { 0, 0, 0 }));
    // 0x8410: the top bit of each channel, 16/31 and 32/63 of full scale.
    EXPECT_EQ((BmpPixel(bmp, 2, 1)), (std::array<uint8_t, 3> { 132, 130, 132 }));
    // The padding bytes are 0.
    EXPECT_EQ(bmp[54 + 9], 0);
    // Bytes 9 to 11 of the first stored row are its padding. That row is y = 1, because the file
    // is bottom-up.
    EXPECT_EQ(bmp[54 + 11], 0);
}

TEST(BmpWriter, OtherLayoutsGoThroughTheirMasks)
{
    const struct {
        const char *name;
        PixelLayout layout;
        uint32_t pixel;
        std::array<uint8_t, 3> bgr;
    } cases[] = {
        { "5-5-5 red", kLayout555, 0x7C00, { 0, 0, 255 } },
        { "5-5-5 yellow", kLayout555, 0x7FE0, { 0, 255, 255 } },
        { "8-8-8-8", kLayoutX888, 0xFF123456, { 0x56, 0x34, 0x12 } },
        { "8-8-8", kLayout888, 0x00ABCDEF, { 0xEF, 0xCD, 0xAB } },
        { "palette indices as grey", kLayoutIndexed8, 0x42, { 0x42, 0x42, 0x42 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const uint32_t bytes = c.layout.bitsPerPixel / 8;
        // Two pixels: the first stays zero and the second gets c.pixel's low bytes in
        // little-endian order.
        std::vector<uint8_t> pixels(bytes * 2);
        for (uint32_t i = 0; i < bytes; ++i)
            pixels[bytes + i] = static_cast<uint8_t>(c.pixel >> (8 * i));
        // The fields in order are pixels, width 2, height 1, pitch, the three masks, and the
        // depth. Non-RGB layouts pass zero masks.
        FrameView frame { pixels.data(), 2, 1, static_cast<int>(bytes * 2), c.layout.rgb ? c.layout.redMask : 0,
            c.layout.rgb ? c.layout.greenMask : 0, c.layout.rgb ? c.layout.blueMask : 0, c.layout.bitsPerPixel };
        const std::vector<uint8_t> bmp = EncodeBmp(frame);
        ASSERT_FALSE(bmp.empty());
        EXPECT_EQ(BmpPixel(bmp, 1, 0), c.bgr);
        // An all-zero pixel is black in every layout.
        EXPECT_EQ((BmpPixel(bmp, 0, 0)), (std::array<uint8_t, 3> { 0, 0, 0 }));
    }
}

TEST(BmpWriter, InvalidFramesGiveNothing)
{
    const uint8_t pixels[64] = {};
    // 4 by 4 at 2 bytes per pixel needs an 8-byte pitch, and 32 of the 64 bytes.
    const FrameView good { pixels, 4, 4, 8 };
    EXPECT_FALSE(EncodeBmp(good).empty());
    FrameView frame = good;
    frame.pixels = nullptr;
    EXPECT_TRUE(EncodeBmp(frame).empty());
    frame = good;
    frame.width = 0;
    EXPECT_TRUE(EncodeBmp(frame).empty());
    frame = good;
    frame.height = -1;
    EXPECT_TRUE(EncodeBmp(frame).empty());
    frame = good;
    frame.pitch = 7; // shorter than a row
    EXPECT_TRUE(EncodeBmp(frame).empty());
    frame = good;
    frame.bitsPerPixel = 12;
    EXPECT_TRUE(EncodeBmp(frame).empty());
    std::string error;
    // A path that cannot be created gives false. The error names the path and the system's reason.
    EXPECT_FALSE(WriteBmp("/nonexistent/folder/x.bmp", good, error));
    EXPECT_EQ(error, "cannot create '/nonexistent/folder/x.bmp': No such file or directory");
}

TEST(BmpWriter, WriteAndReadBack)
{
    TempFolder folder("bmp");
    const uint16_t pixels[4] = { 0x001F, 0xF800, 0x07E0, 0xFFFF };
    const FrameView frame { reinterpret_cast<const uint8_t *>(pixels), 2, 2, 4 };
    const std::filesystem::path path = folder.path / "frame.bmp";
    std::string error;
    ASSERT_TRUE(WriteBmp(path.string(), frame, error)) << error;
    const std::vector<uint8_t> bmp = ReadFile(path);
    // The file holds exactly the bytes EncodeBmp returns.
    EXPECT_EQ(bmp, EncodeBmp(frame));
    ASSERT_EQ(bmp.size(), 54u + 2 * 8);
    // Pixel (0,0) is 0x001F, pure blue, and (1,1) is 0xFFFF, white.
    EXPECT_EQ((BmpPixel(bmp, 0, 0)), (std::array<uint8_t, 3> { 255, 0, 0 }));
    EXPECT_EQ((BmpPixel(bmp, 1, 1)), (std::array<uint8_t, 3> { 255, 255, 255 }));
}

} // namespace
} // namespace tarn
