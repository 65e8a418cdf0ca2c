// picture_writer_test.cpp -- GIF and PCX writers read back by the engine's readers and by Pillow
#include "engine/image/gif_reader.h"
#include "engine/image/pcx_reader.h"
#include "formats/gif_writer.h"
#include "formats/pcx_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tarn {
namespace {

// A picture whose pixels follow `pattern` (x, y -> index below `colours`).
template <typename Pattern> IndexedPicture MakePicture(uint16_t width, uint16_t height, size_t colours, Pattern pattern)
{
    // Palette entry i is (i, 255 - i, i * 7 cut to 8 bits). Pixels are row-major, and each pattern
    // value is reduced modulo the colour count.
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    for (size_t i = 0; i < colours; ++i)
        picture.palette.push_back(
            { static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7) });
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            picture.pixels.push_back(static_cast<uint8_t>(pattern(x, y) % colours));
    return picture;
}

// Mixes x and y by multiplications and xor-shifts in unsigned 32-bit arithmetic, which wraps. The
// same x and y always give the same value.
uint32_t Noise(uint32_t x, uint32_t y)
{
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct PictureCase {
    const char *name;
    IndexedPicture picture;
};

// Small and large pictures, few and many colours: code widths from 3 to 12 bits, a full table
// with its clear codes (noise), the string-plus-first-pixel case (long runs), an odd width.
std::vector<PictureCase> Cases()
{
    // "two colours, runs" is 37 wide, the odd width. "noise, 256 colours" is 301 by 211.
    return {
        { "one pixel", MakePicture(1, 1, 2, [](uint32_t, uint32_t) { return 1u; }) },
        { "two colours, runs", MakePicture(37, 5, 2, [](uint32_t x, uint32_t y) { return (x / 9 + y) & 1; }) },
        { "sixteen colours", MakePicture(64, 48, 16, [](uint32_t x, uint32_t y) { return x / 4 + y / 3; }) },
        { "single colour", MakePicture(200, 100, 4, [](uint32_t, uint32_t) { return 3u; }) },
        { "noise, 256 colours", MakePicture(301, 211, 256, Noise) },
        { "gradient, 200 colours", MakePicture(640, 200, 200, [](uint32_t x, uint32_t y) { return (x + y * 3) / 5; }) },
    };
}

// Rows are indexed with read.width because a reader may return a wider row. Only the written width
// is compared. The read palette is flat, 3 bytes per colour.
void ExpectSamePicture(const IndexedPicture &written, const Image &read, const std::string &name)
{
    // The height must match exactly; each test checks the width on its own.
    ASSERT_EQ(read.height, written.height) << name;
    ASSERT_NE(read.pixels, nullptr) << name;
    for (uint32_t y = 0; y < written.height; ++y)
        for (uint32_t x = 0; x < written.width; ++x)
            ASSERT_EQ(read.pixels[y * read.width + x], written.pixels[y * written.width + x])
                << name << " at " << x << "," << y;
    for (size_t i = 0; i < written.palette.size(); ++i)
        for (size_t c = 0; c < 3; ++c)
            ASSERT_EQ(read.palette[i * 3 + c], written.palette[i][c]) << name << " colour " << i;
}

TEST(GifWriter, EngineReaderGivesBackEveryPixelAndColour)
{
    for (const PictureCase &c : Cases()) {
        const std::vector<uint8_t> bytes = WriteGif(c.picture);
        MemorySource source(bytes.data(), bytes.size());
        Image image;
        // Each GIF is decoded from memory by the engine's reader, which returns 1 on success. The
        // width must come back exactly.
        ASSERT_EQ(ReadGif(image, source), 1) << c.name;
        EXPECT_EQ(image.width, c.picture.width) << c.name;
        ExpectSamePicture(c.picture, image, c.name);
    }
}

TEST(GifWriter, FullTableRestartsWithAClearCode)
{
    // Distinct pairs fill the 4096-entry table; the stream must carry a second clear code.
    std::vector<uint8_t> pixels;
    // 20000 pixels from Noise(i, 7) give enough distinct pairs to fill the 4096-entry table.
    for (uint32_t i = 0; i < 20000; ++i)
        pixels.push_back(static_cast<uint8_t>(Noise(i, 7)));
    // Codes are packed low bit first. With 8-bit pixels the clear code is 256 in 9 bits: its low 8
    // bits make byte 0 zero, and its ninth bit is bit 0 of byte 1.
    const std::vector<uint8_t> codes = EncodeLzw(pixels, 8);
    // The first code is the clear code 256 in 9 bits.
    EXPECT_EQ(codes[0], 0x00);
    EXPECT_EQ(codes[1] & 1, 1);
    // 200 * 100 = 20000, so the noise pixels fit this picture's size and 256-colour palette.
    IndexedPicture picture = MakePicture(200, 100, 256, Noise);
    picture.pixels = pixels;
    const std::vector<uint8_t> bytes = WriteGif(picture);
    MemorySource source(bytes.data(), bytes.size());
    Image image;
    ASSERT_EQ(ReadGif(image, source), 1);
    ExpectSamePicture(picture, image, "20000 noisy pixels");
}

TEST(PcxWriter, EngineReaderGivesBackEveryPixelWithThePaddingColumn)
{
    for (const PictureCase &c : Cases()) {
        const std::vector<uint8_t> bytes = WritePcx(c.picture);
        MemorySource source(bytes.data(), bytes.size());
        Image image;
        ASSERT_EQ(ReadPcx(image, source), 1) << c.name;
        // PCX rows are padded to an even width: 37 becomes 38, 301 becomes 302 and 1 becomes 2.
        EXPECT_EQ(image.width, c.picture.width + (c.picture.width & 1u)) << c.name;
        EXPECT_EQ(image.bitsPerPixel, 8) << c.name;
        ExpectSamePicture(c.picture, image, c.name);
    }
}

TEST(PcxWriter, RgbPlanesComeBackAsTriplets)
{
    const uint16_t width = 13, height = 7;
    std::vector<uint8_t> rgb;
    for (uint32_t i = 0; i < width * height * 3u; ++i)
        rgb.push_back(static_cast<uint8_t>(i % 5 == 0 ? 0xC7 : Noise(i, 1)));
    const std::vector<uint8_t> bytes = WritePcxRgb(width, height, rgb);
    MemorySource source(bytes.data(), bytes.size());
    Image image;
    ASSERT_EQ(ReadPcx(image, source), 1);
    ASSERT_EQ(image.bitsPerPixel, 24);
    // The reader also pads the 13-pixel width to 14. Only the first 39 bytes of each row are
    // compared.
    ASSERT_EQ(image.width, width + 1u);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * 3u; ++x)
            ASSERT_EQ(image.pixels[(y * image.width) * 3 + x], rgb[y * width * 3 + x]) << x << "," << y;
}

TEST(PcxWriter, RunsAndHighBytesAreCoded)
{
    const uint8_t line[] = { 5, 5, 5, 0xC0, 7, 0xFF, 0xFF };
    std::vector<uint8_t> out;
    EncodePcxLine(line, sizeof line, out);
    // Three 5s become 0xC3, 5. A single 0xC0 needs the count 0xC1 because its top bits are set. 7
    // is written plain, and two 0xFF bytes become 0xC2, 0xFF.
    EXPECT_EQ(out, (std::vector<uint8_t> { 0xC3, 5, 0xC1, 0xC0, 7, 0xC2, 0xFF }));
    std::vector<uint8_t> longRun(100, 9);
    out.clear();
    EncodePcxLine(longRun.data(), longRun.size(), out);
    // A count tops out at 63 (0xC0 | 63 = 0xFF), so 100 bytes split into 63 + 37.
    EXPECT_EQ(out, (std::vector<uint8_t> { 0xFF, 9, 0xC0 | 37, 9 }));
}

// Pillow is an independent decoder: it must see the same pixels and colours.
TEST(PictureWriters, PillowReadsTheSamePixels)
{
    // Debian's interpreter, where python3-pil installs Pillow, before any other on the path.
    const std::string python = std::filesystem::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3";
    // The test is skipped when this interpreter cannot import PIL; its output is discarded.
    if (std::system((python + " -c 'import PIL' >/dev/null 2>&1").c_str()) != 0)
        GTEST_SKIP() << "python3 with Pillow (Debian package python3-pil) is not installed";
    const std::filesystem::path folder = std::filesystem::path(TARN_BINARY_DIR) / "picture_writer_test";
    std::filesystem::create_directories(folder);
    for (const PictureCase &c : Cases()) {
        for (const char *format : { "gif", "pcx" }) {
            // One GIF or PCX file and one expected file are rewritten for each case and format.
            const std::vector<uint8_t> bytes = std::string(format) == "gif" ? WriteGif(c.picture) : WritePcx(c.picture);
            const std::filesystem::path file = folder / (std::string("picture.") + format);
            const std::filesystem::path expected = folder / "expected.bin";
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
            std::vector<uint8_t> rgb;
            // The expected bytes are each pixel's palette colour in row-major order, as RGB.
            for (uint8_t index : c.picture.pixels)
                rgb.insert(rgb.end(), c.picture.palette[index].begin(), c.picture.palette[index].end());
            std::ofstream(expected, std::ios::binary).write(reinterpret_cast<const char *>(rgb.data()), rgb.size());
            // The script converts to RGB and crops to the written width, which drops the PCX
            // padding column. It exits 0 only if the bytes match.
            const std::string command = python
                + " -c \"import sys; from PIL import Image; "
                  "im = Image.open(sys.argv[1]).convert('RGB'); "
                  "im = im.crop((0, 0, int(sys.argv[3]), im.height)); "
                  "sys.exit(0 if im.tobytes() == open(sys.argv[2], 'rb').read() else 1)\" "
                + file.string() + " " + expected.string() + " " + std::to_string(c.picture.width);
            // std::system returns 0 only when the script exits with 0.
            EXPECT_EQ(std::system(command.c_str()), 0) << c.name << " as " << format;
        }
    }
}

} // namespace
} // namespace tarn
