// png_writer_test.cpp -- the PNG writer's chunks, CRCs and stored zlib blocks
#include "formats/png_writer.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

uint32_t BigEndianAt(const std::vector<uint8_t> &bytes, size_t at)
{
    return (uint32_t { bytes[at] } << 24) | (uint32_t { bytes[at + 1] } << 16) | (uint32_t { bytes[at + 2] } << 8)
        | bytes[at + 3];
}

TEST(PngWriter, ChunksFrameTheStoredPixels)
{
    RgbaPicture picture { 2, 1, { 1, 2, 3, 4, 5, 6, 7, 8 } };
    const std::vector<uint8_t> png = EncodePng(picture);
    const std::vector<uint8_t> signature { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    ASSERT_GT(png.size(), 8u);
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    EXPECT_EQ(BigEndianAt(png, 8), 13u);
    EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(BigEndianAt(png, 16), 2u);
    EXPECT_EQ(BigEndianAt(png, 20), 1u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 6); // RGBA
    EXPECT_EQ(BigEndianAt(png, 29), 0xF4227F8Au); // the CRC of the type and the 13 data bytes
    // IDAT: zlib header, one final stored block of the filter byte and 8 pixel bytes, Adler-32.
    const size_t idat = 8 + 12 + 13;
    EXPECT_EQ(std::string(png.begin() + idat + 4, png.begin() + idat + 8), "IDAT");
    const std::vector<uint8_t> zlib(png.begin() + idat + 8, png.begin() + idat + 8 + BigEndianAt(png, idat));
    const std::vector<uint8_t> expected { 0x78, 0x01, 1, 9, 0, 0xF6, 0xFF, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x81, 0x00,
        0x25 };
    EXPECT_EQ(zlib, expected);
    // IEND's CRC is the same in every PNG file.
    EXPECT_EQ(BigEndianAt(png, png.size() - 4), 0xAE426082u);
}

TEST(PngWriter, LongPixelRunsSplitIntoStoredBlocksOf65535Bytes)
{
    RgbaPicture picture { 200, 100, std::vector<uint8_t>(200 * 100 * 4, 7) };
    const std::vector<uint8_t> png = EncodePng(picture);
    const size_t idat = 8 + 12 + 13;
    const size_t raw = (200 * 4 + 1) * 100; // 80100 bytes: one full block and one of 14565
    EXPECT_EQ(BigEndianAt(png, idat), 2 + 5 + 65535 + 5 + (raw - 65535) + 4);
    EXPECT_EQ(png[idat + 8 + 2], 0); // not the last block
    EXPECT_EQ(png[idat + 8 + 2 + 5 + 65535], 1);
}

} // namespace
} // namespace tarn
