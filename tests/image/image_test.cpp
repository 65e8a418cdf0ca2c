// image_test.cpp -- Image: loading by trying GIF then PCX, freeing, packing 4-bit pictures
#include "engine/image/image.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace tarn {
namespace {

using test::Bytes;

// Writes `bytes` to `name` in the build folder and returns the full path. Nothing is written for
// an empty vector, which leaves an empty file.
std::string WriteFile(const char *name, const Bytes &bytes)
{
    // In the build folder, so that builds of other presets running their tests meanwhile keep
    // apart.
    const std::string path = std::string(TARN_BINARY_DIR) + "/" + name;
    std::FILE *out = std::fopen(path.c_str(), "wb");
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    return path;
}

// Both files go through the same Load. The GIF reader must put the position back when it declines,
// so the PCX reader sees its header from the start.
TEST(ImageLoad, TriesGifThenPcxFromTheSamePosition)
{
    const Bytes gifPixels = test::NoiseBytes(5 * 3, 4, 1);
    test::PcxFixture pcx;
    pcx.bytesPerLine = 2;
    pcx.bottom = 1;
    pcx.data = { 1, 2, 3, 4 };
    const std::string gifPath = WriteFile("image_test.gif", test::SimpleGif(5, 3, 2, gifPixels));
    const std::string pcxPath = WriteFile("image_test.pcx", test::BuildPcx(pcx));

    Image image;
    PictureError error = PictureError::None;
    ASSERT_EQ(image.Load(gifPath.c_str(), &error), 1);
    EXPECT_EQ(error, PictureError::None);
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.bitsPerPixel, 2);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + gifPixels.size()), gifPixels);

    // Loading again frees what the record held first.
    ASSERT_EQ(image.Load(pcxPath.c_str(), &error), 1);
    // The width comes from bytesPerLine, 2, and bottom 1 gives two rows, so 4 pixel bytes.
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), Bytes({ 1, 2, 3, 4 }));
    std::remove(gifPath.c_str());
    std::remove(pcxPath.c_str());
}

// A file one reader recognises but cannot take reports that reader's reason, such as GifInterlaced
// or PcxUnsupported. Files neither reader recognises, text or empty, report NotAPicture. In every
// case the record is left empty.
TEST(ImageLoad, RefusalsLeaveTheRecordEmptyWithTheTellingReason)
{
    test::GifFixture interlaced;
    interlaced.width = interlaced.height = 2;
    interlaced.interlaced = true;
    interlaced.imageData = test::EncodeLzw({ 0, 1, 1, 0 }, 2).data;
    test::PcxFixture fourBit;
    fourBit.bitsPerPlane = 4;
    const struct {
        const char *name;
        Bytes file;
        PictureError error;
    } cases[] = {
        { "interlaced GIF", test::BuildGif(interlaced), PictureError::GifInterlaced },
        { "4-bit PCX", test::BuildPcx(fourBit), PictureError::PcxUnsupported },
        { "text", Bytes(200, 'x'), PictureError::NotAPicture },
        { "empty", {}, PictureError::NotAPicture },
    };
    for (const auto &c : cases) {
        const std::string path = WriteFile("image_test.bin", c.file);
        Image image;
        PictureError error = PictureError::None;
        EXPECT_EQ(image.Load(path.c_str(), &error), 0) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        EXPECT_EQ(image.palette, nullptr) << c.name;
        EXPECT_EQ(image.width, 0u) << c.name;
        std::remove(path.c_str());
    }
    Image image;
    PictureError error = PictureError::None;
    // A path that does not exist fails before any reader runs and reports CannotOpen.
    EXPECT_EQ(image.Load((std::string(TARN_BINARY_DIR) + "/no such picture.gif").c_str(), &error), 0);
    EXPECT_EQ(error, PictureError::CannotOpen);
    EXPECT_STREQ(DescribePictureError(PictureError::GifInterlaced), "interlaced GIF images are not supported");
}

// The third argument to Load caps width times height, and the cap is inclusive: 24 pixels pass at
// 24 and are refused at 23 with BadSize. The record is left empty, whether the picture is
// palette-indexed or 24-bit.
TEST(ImageLoad, KeepsToTheCallersPixelLimit)
{
    // Each picture is 6 x 4 = 24 pixels.
    test::PcxFixture eightBit;
    eightBit.bytesPerLine = 6;
    eightBit.bottom = 3;
    eightBit.data = test::EncodePcxRuns(Bytes(24, 5));
    test::PcxFixture rgb = eightBit;
    rgb.planes = 3;
    rgb.paletteMarker = false;
    // Three planes need three bytes per pixel, 72 in all, and no palette marker.
    rgb.data = test::EncodePcxRuns(Bytes(3 * 24, 9));
    const struct {
        const char *name;
        Bytes file;
    } cases[] = {
        { "GIF", test::SimpleGif(6, 4, 2, test::NoiseBytes(24, 4, 7)) },
        { "8-bit PCX", test::BuildPcx(eightBit) },
        { "24-bit PCX", test::BuildPcx(rgb) },
    };
    for (const auto &c : cases) {
        const std::string path = WriteFile("image_limit_test.bin", c.file);
        Image image;
        PictureError error = PictureError::None;
        EXPECT_EQ(image.Load(path.c_str(), &error, 24), 1) << c.name;
        EXPECT_EQ(error, PictureError::None) << c.name;
        EXPECT_EQ(image.width * image.height, 24u) << c.name;

        EXPECT_EQ(image.Load(path.c_str(), &error, 23), 0) << c.name;
        EXPECT_EQ(error, PictureError::BadSize) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
        EXPECT_EQ(image.width, 0u) << c.name;
        std::remove(path.c_str());
    }
}

// The pixels are borrowed and only the palette is owned. Free must clear both pointers and both
// flags, leave width, height and bits as they were, and not touch the borrowed bytes.
TEST(ImageFree, FreesOnlyWhatIsOwnedAndKeepsTheSize)
{
    uint8_t borrowed[4] = { 1, 2, 3, 4 };
    Image image;
    image.width = 2;
    image.height = 2;
    image.bitsPerPixel = 4;
    image.pixels = borrowed;
    image.palette = new uint8_t[48];
    image.owned = IMAGE_OWNS_PALETTE;
    image.packed = IMAGE_PACKED;
    image.Free();
    EXPECT_EQ(image.pixels, nullptr);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.owned, 0);
    EXPECT_EQ(image.packed, 0);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.bitsPerPixel, 4);
    EXPECT_EQ(borrowed[3], 4);
}

// An owned picture of the given kind whose pixel i is i modulo 16, plus 16 in odd rows so that
// the packing shows it keeps each index to its own nibble.
void MakePicture(Image &image, uint32_t width, uint32_t height, uint8_t bits)
{
    // Frees whatever a previous call left, so the helper can be reused on one record.
    image.Free();
    image.width = width;
    image.height = height;
    image.bitsPerPixel = bits;
    image.pixels = AllocatePictureBytes(size_t { width } * height);
    image.owned = IMAGE_OWNS_PIXELS;
    // For example, with width 10 pixel 12 is in row 1, so 12 % 16 + 16 = 28 (0x1C). Packing must
    // keep only its low nibble C.
    for (uint32_t i = 0; i < width * height; ++i)
        image.pixels[i] = static_cast<uint8_t>(i % 16 + (i / width % 2) * 16);
}

// Ten columns by two rows of 4-bit indexes pack into 10 bytes, high nibble first, with rows
// running on without a gap.
TEST(ImagePrepare, PacksEvenWidth4BitPicturesTwoPixelsToAByte)
{
    Image image;
    MakePicture(image, 10, 2, 4);
    ASSERT_EQ(image.Prepare(), 1);
    EXPECT_EQ(image.packed, IMAGE_PACKED);
    EXPECT_EQ(image.owned, IMAGE_OWNS_PIXELS);
    // Row 0: pixels 0..9; row 1: pixels 10..15, 0..3, each plus 16.
    EXPECT_EQ(
        Bytes(image.pixels, image.pixels + 10), Bytes({ 0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF, 0x01, 0x23 }));
    // A second Prepare returns 0 because the picture is already packed.
    EXPECT_EQ(image.Prepare(), 0); // already packed

    // Packing is skipped for an odd width, for depths other than 4 and for pixels the record does
    // not own. Each case must keep the same buffer and leave packed at 0.
    const struct {
        const char *name;
        uint32_t width;
        uint8_t bits;
        bool owned;
    } unchanged[] = {
        { "odd width", 9, 4, true },
        { "8-bit", 10, 8, true },
        { "1-bit", 10, 1, true },
        { "not owned", 10, 4, false },
    };
    for (const auto &c : unchanged) {
        MakePicture(image, c.width, 2, c.bits);
        uint8_t *before = image.pixels;
        // Clearing the ownership flag means Prepare may not replace the buffer. Since the record
        // no longer owns it, the test releases it itself afterwards.
        if (!c.owned)
            image.owned = 0;
        EXPECT_EQ(image.Prepare(), 0) << c.name;
        EXPECT_EQ(image.pixels, before) << c.name;
        EXPECT_EQ(image.packed, 0) << c.name;
        if (!c.owned)
            delete[] before;
    }
}

} // namespace
} // namespace tarn
