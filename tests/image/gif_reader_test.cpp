// gif_reader_test.cpp -- the GIF reader: header, blocks, colour tables and refusals
#include "engine/image/gif_reader.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::Bytes;

// Runs ReadGif over the bytes in memory. Through ReadResult the test sees the return value, the
// error and where the source position was left.
test::ReadResult Read(Image &image, const Bytes &file)
{
    return test::ReadFromMemory([](Image &i, ByteSource &f, PictureError *e) { return ReadGif(i, f, e); }, image, file);
}

// Seed 9 makes the noise the same on every run, with every value below `bound`.
Bytes Noise(size_t count, unsigned bound) { return test::NoiseBytes(count, bound, 9); }

TEST(ReadGif, DecodesPixelsAndTheGlobalTable)
{
    // Values below 8 fit the 3 bits per pixel that SimpleGif is asked for.
    const Bytes pixels = Noise(13 * 7, 8);
    Image image;
    ASSERT_EQ(Read(image, test::SimpleGif(13, 7, 3, pixels)).result, 1);
    EXPECT_EQ(image.width, 13u);
    EXPECT_EQ(image.height, 7u);
    EXPECT_EQ(image.bitsPerPixel, 3);
    EXPECT_EQ(image.owned, IMAGE_OWNS_PIXELS | IMAGE_OWNS_PALETTE);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + pixels.size()), pixels);
    // The fixture's table gives colour i the bytes (i, 2i, 3i), so colour 7's blue is 21.
    EXPECT_EQ(Bytes(image.palette, image.palette + 6), Bytes({ 0, 0, 0, 1, 2, 3 }));
    EXPECT_EQ(image.palette[3 * 7 + 2], 21);
}

// Cases: the signature cut to three bytes, a header that starts like a PCX file, a wrong signature
// and an empty file. Each must leave the position at 0, so another reader can try the same bytes.
TEST(ReadGif, DeclinesWithoutTheSignatureAndPutsThePositionBack)
{
    const struct {
        Bytes file;
    } cases[] = { { { 'G', 'I', 'F' } }, { { 10, 5, 1, 8, 0, 0, 0, 0, 0, 0 } }, { { 'G', 'I', 'X', '8', '9', 'a', 0 } },
        { {} } };
    for (const auto &c : cases) {
        Image image;
        const test::ReadResult r = Read(image, c.file);
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.error, PictureError::NotGif);
        EXPECT_EQ(r.position, 0u);
        EXPECT_EQ(image.pixels, nullptr);
        EXPECT_EQ(image.palette, nullptr);
    }
}

// The six signature bytes match, but the screen descriptor needs seven more (13 bytes in all). The
// refusal therefore comes after the signature and leaves the nine bytes consumed.
TEST(ReadGif, RefusesANineByteFileWithoutPuttingThePositionBack)
{
    Image image;
    const test::ReadResult r = Read(image, { 'G', 'I', 'F', '8', '9', 'a', 4, 0, 4 });
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.error, PictureError::GifTruncatedHeader);
    EXPECT_EQ(r.position, 9u);
}

// The same picture is built twice, once without and once with extension blocks before the image.
// This shows that the blocks, sub-blocks included, are skipped without changing pixels or palette.
TEST(ReadGif, SkipsExtensionsBeforeTheImage)
{
    const Bytes pixels = Noise(6 * 5, 4);
    test::GifFixture gif;
    gif.width = 6;
    gif.height = 5;
    gif.screenBits = 2;
    gif.globalTable = true;
    gif.imageData = test::EncodeLzw(pixels, 2).data;
    const Bytes plain = test::BuildGif(gif);
    gif.extensions = {
        { 0x21, 0xF9, 4, 1, 0, 0, 3, 0 }, // graphic control, transparent index 3
        { 0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 3, 'a', 'b', 'c', 0 }, // comment, two sub-blocks
    };
    const Bytes extended = test::BuildGif(gif);
    Image a, b;
    ASSERT_EQ(Read(a, plain).result, 1);
    ASSERT_EQ(Read(b, extended).result, 1);
    EXPECT_EQ(Bytes(b.pixels, b.pixels + pixels.size()), pixels);
    // Twelve bytes are the four colours of a 2-bit table. The transparent index in the control
    // block does not alter the palette.
    EXPECT_EQ(Bytes(b.palette, b.palette + 12), Bytes(a.palette, a.palette + 12));
}

// The 8-bit global table is replaced by a 4-bit local one. bitsPerPixel and the palette come from
// the local table, whose colour i is (255 - i, i, 7) in this fixture.
TEST(ReadGif, ALocalTableReplacesTheGlobalOne)
{
    const Bytes pixels = Noise(8 * 8, 16);
    test::GifFixture gif;
    gif.width = 8;
    gif.height = 8;
    gif.screenBits = 8;
    gif.globalTable = true;
    gif.localBits = 4;
    gif.imageData = test::EncodeLzw(pixels, 4).data;
    Image image;
    ASSERT_EQ(Read(image, test::BuildGif(gif)).result, 1);
    EXPECT_EQ(image.bitsPerPixel, 4);
    EXPECT_EQ(Bytes(image.palette, image.palette + 6), Bytes({ 255, 0, 7, 254, 1, 7 }));
    EXPECT_EQ(Bytes(image.palette + 45, image.palette + 48), Bytes({ 240, 15, 7 }));
    EXPECT_EQ(Bytes(image.pixels, image.pixels + pixels.size()), pixels);
}

// There is neither a global nor a local table. The palette still has 2^5 = 32 colours, 96 bytes,
// all zero.
TEST(ReadGif, APaletteWithoutATableInTheFileIsBlack)
{
    test::GifFixture gif;
    gif.width = 2;
    gif.height = 2;
    gif.screenBits = 5;
    gif.imageData = test::EncodeLzw({ 1, 2, 3, 4 }, 5).data;
    Image image;
    ASSERT_EQ(Read(image, test::BuildGif(gif)).result, 1);
    EXPECT_EQ(image.bitsPerPixel, 5);
    EXPECT_EQ(Bytes(image.palette, image.palette + 96), Bytes(96, 0));
}

TEST(ReadGif, ShortDataLeavesTheRestOfThePixelsZero)
{
    test::GifFixture gif;
    gif.width = 4;
    gif.height = 4;
    gif.screenBits = 2;
    gif.globalTable = true;
    // Only three pixels are encoded for a 4 x 4 picture, so the other thirteen stay 0.
    gif.imageData = test::EncodeLzw({ 1, 2, 3 }, 2).data;
    Image image;
    ASSERT_EQ(Read(image, test::BuildGif(gif)).result, 1);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 16), Bytes({ 1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 }));
    // The file may end inside the image data too: what is missing reads as zeros, the end.
    const Bytes noise = Noise(32 * 32, 4);
    const Bytes whole = test::SimpleGif(32, 32, 2, noise);
    Image cut;
    // Cutting 20 bytes from a 1024-pixel picture drops the trailer and the end of the data. The
    // read still succeeds, and the first 100 pixels still match.
    ASSERT_EQ(Read(cut, Bytes(whole.begin(), whole.end() - 20)).result, 1);
    EXPECT_EQ(Bytes(cut.pixels, cut.pixels + 100), Bytes(noise.begin(), noise.begin() + 100));
}

TEST(ReadGif, RefusalsAfterTheSignatureSayWhy)
{
    test::GifFixture base;
    base.width = 4;
    base.height = 4;
    base.globalTable = true;
    base.imageData = test::EncodeLzw(Bytes(16, 1), 2).data;
    const Bytes good = test::BuildGif(base);
    // 13 bytes are the 6-byte signature plus the 7-byte screen descriptor, and the 2-colour global
    // table adds 6, so the image separator is at 19.
    const size_t descriptor = 13 + 6; // header, then the 2-colour table

    const Bytes trailerOnly = { 'G', 'I', 'F', '8', '7', 'a', 1, 0, 1, 0, 0, 0, 0, 0x3B };
    Bytes unknownBlock = good;
    // Another byte in place of the image separator is an unknown block; the reader ends there
    // without an image.
    unknownBlock[descriptor] = 0x99;
    test::GifFixture interlaced = base;
    interlaced.interlaced = true;
    Bytes badCodeSize = good;
    // Ten bytes after the separator start (separator, four 16-bit fields, flags) comes the LZW
    // minimum code size. 12 is outside the 1 to 11 the decoder takes.
    badCodeSize[descriptor + 10] = 12;
    test::GifFixture huge = base;
    // 65535 x 65535 pixels is refused as BadSize, which is tested without decoding any pixels.
    huge.width = 65535;
    huge.height = 65535;

    const struct {
        const char *name;
        Bytes file;
        PictureError error;
    } cases[] = {
        { "trailer", trailerOnly, PictureError::GifNoImage },
        { "unknown block", unknownBlock, PictureError::GifNoImage },
        { "end of file", Bytes(good.begin(), good.begin() + descriptor), PictureError::GifNoImage },
        { "interlaced", test::BuildGif(interlaced), PictureError::GifInterlaced },
        { "code size 12", badCodeSize, PictureError::GifBadCodeSize },
        { "65535 x 65535", test::BuildGif(huge), PictureError::BadSize },
    };
    for (const auto &c : cases) {
        Image image;
        const test::ReadResult r = Read(image, c.file);
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        // All these refusals come after a valid signature, so unlike NotGif the position is not
        // put back to 0.
        EXPECT_NE(r.position, 0u) << c.name;
    }
}

} // namespace
} // namespace tarn
