// pcx_reader_test.cpp -- the PCX reader: header checks, runs, palette and RGB planes
#include "engine/image/pcx_reader.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::Bytes;

test::ReadResult Read(Image &image, const Bytes &file)
{
    return test::ReadFromMemory([](Image &i, ByteSource &f, PictureError *e) { return ReadPcx(i, f, e); }, image, file);
}

test::PcxFixture EightBit(uint16_t width, uint16_t height, const Bytes &raw)
{
    test::PcxFixture pcx;
    pcx.bytesPerLine = width;
    pcx.bottom = static_cast<uint16_t>(height - 1);
    pcx.data = test::EncodePcxRuns(raw);
    return pcx;
}

TEST(ReadPcx, Decodes256ColourPicturesWithTheirPalette)
{
    const Bytes raw = test::NoiseBytes(320 * 200, 256, 4);
    Image image;
    ASSERT_EQ(Read(image, test::BuildPcx(EightBit(320, 200, raw))).result, 1);
    EXPECT_EQ(image.width, 320u);
    EXPECT_EQ(image.height, 200u);
    EXPECT_EQ(image.bitsPerPixel, 8);
    EXPECT_EQ(image.owned, IMAGE_OWNS_PIXELS | IMAGE_OWNS_PALETTE);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + raw.size()), raw);
    EXPECT_EQ(Bytes(image.palette, image.palette + 768), test::PcxFixturePalette());
}

TEST(ReadPcx, RunBytesAndPlainBytes)
{
    test::PcxFixture pcx = EightBit(4, 1, {});
    // 0xC1 0x00: a run of one 0; 0xBF: itself; 0xC2 0xC5: two 0xC5; a count of 0 writes nothing.
    pcx.data = { 0xC1, 0x00, 0xBF, 0xC0, 0x77, 0xC2, 0xC5 };
    Image image;
    ASSERT_EQ(Read(image, test::BuildPcx(pcx)).result, 1);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), Bytes({ 0x00, 0xBF, 0xC5, 0xC5 }));
}

TEST(ReadPcx, WidthIsTheLineLengthWithItsPaddingColumn)
{
    // Lines of 5 bytes for a 4-pixel-wide picture (the header's right edge says 3).
    const Bytes raw = { 1, 2, 3, 4, 0, 5, 6, 7, 8, 0 };
    test::PcxFixture pcx = EightBit(5, 2, raw);
    pcx.top = 100;
    pcx.bottom = 101;
    Image image;
    ASSERT_EQ(Read(image, test::BuildPcx(pcx)).result, 1);
    EXPECT_EQ(image.width, 5u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 10), raw);
}

TEST(ReadPcx, ThreePlanesBecomeRgbTripletsWithoutAPalette)
{
    // Two rows of 3 pixels: red line, green line, blue line per row. The run of 0x30 crosses from
    // the first row's blue line into the second row's red line.
    test::PcxFixture pcx;
    pcx.planes = 3;
    pcx.bytesPerLine = 3;
    pcx.bottom = 1;
    pcx.paletteMarker = false;
    pcx.data = { 1, 2, 3, 4, 5, 6, 7, 8, 0xC4, 0x30, 0xC2, 0x50, 9, 10, 11, 12 };
    Image image;
    ASSERT_EQ(Read(image, test::BuildPcx(pcx)).result, 1);
    EXPECT_EQ(image.bitsPerPixel, 24);
    EXPECT_EQ(image.palette, nullptr);
    EXPECT_EQ(image.owned, IMAGE_OWNS_PIXELS);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 18),
        Bytes({ 1, 4, 7, 2, 5, 8, 3, 6, 0x30, //
            0x30, 0x50, 10, 0x30, 0x50, 11, 0x30, 9, 12 }));
}

TEST(ReadPcx, UnacceptedHeadersPutThePositionBack)
{
    auto with = [](auto change) {
        test::PcxFixture pcx = EightBit(2, 2, { 1, 2, 3, 4 });
        change(pcx);
        return test::BuildPcx(pcx);
    };
    const struct {
        const char *name;
        Bytes file;
        PictureError error;
    } cases[] = {
        { "4-bit", with([](test::PcxFixture &p) { p.bitsPerPlane = 4; }), PictureError::PcxUnsupported },
        { "version 3", with([](test::PcxFixture &p) { p.version = 3; }), PictureError::PcxUnsupported },
        { "not run-length", with([](test::PcxFixture &p) { p.encoding = 0; }), PictureError::PcxUnsupported },
        { "2 planes", with([](test::PcxFixture &p) { p.planes = 2; }), PictureError::PcxBadPlanes },
        { "4 planes", with([](test::PcxFixture &p) { p.planes = 4; }), PictureError::PcxBadPlanes },
        { "manufacturer", with([](test::PcxFixture &p) { p.manufacturer = 'G'; }), PictureError::NotPcx },
        { "127 bytes", Bytes(127, 10), PictureError::PcxTruncatedHeader },
    };
    for (const auto &c : cases) {
        Image image;
        const test::ReadResult r = Read(image, c.file);
        EXPECT_EQ(r.result, 0) << c.name;
        EXPECT_EQ(r.error, c.error) << c.name;
        EXPECT_EQ(r.position, 0u) << c.name;
        EXPECT_EQ(image.pixels, nullptr) << c.name;
    }
}

TEST(ReadPcx, AMissingPaletteMarkerKeepsThePixels)
{
    test::PcxFixture pcx = EightBit(2, 2, { 1, 2, 3, 4 });
    pcx.paletteMarker = false;
    Bytes file = test::BuildPcx(pcx);
    file.push_back(13);
    Image image;
    const test::ReadResult r = Read(image, file);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.error, PictureError::PcxNoPalette);
    EXPECT_EQ(image.owned, IMAGE_OWNS_PIXELS);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), Bytes({ 1, 2, 3, 4 }));
    EXPECT_EQ(image.palette, nullptr);
}

TEST(ReadPcx, RunsStopAtTheEndOfThePixelsAndShortFilesReadAsZeros)
{
    // A run of 63 in a 2 x 2 picture: the rest of the run is dropped and the marker follows it.
    test::PcxFixture overlong = EightBit(2, 2, {});
    overlong.data = { 0xFF, 9 };
    Image image;
    ASSERT_EQ(Read(image, test::BuildPcx(overlong)).result, 1);
    EXPECT_EQ(Bytes(image.pixels, image.pixels + 4), Bytes(4, 9));

    // The file ends after two pixels of a 24-bit picture: the rest is 0.
    test::PcxFixture cut;
    cut.planes = 3;
    cut.bytesPerLine = 2;
    cut.bottom = 1;
    cut.paletteMarker = false;
    cut.data = { 0xC2, 0x40 };
    Image rgb;
    ASSERT_EQ(Read(rgb, test::BuildPcx(cut)).result, 1);
    EXPECT_EQ(Bytes(rgb.pixels, rgb.pixels + 12), Bytes({ 0x40, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0 }));

    // The file's last run reaches into the second row of four: that row takes the rest of the run,
    // the rows after it are 0.
    cut.bottom = 3;
    cut.data = { 0xC9, 0x40 };
    Image runOn;
    ASSERT_EQ(Read(runOn, test::BuildPcx(cut)).result, 1);
    Bytes expected(4 * 2 * 3, 0);
    for (size_t at : { 0, 1, 2, 3, 4, 5, 6, 7, 9 })
        expected[at] = 0x40;
    EXPECT_EQ(Bytes(runOn.pixels, runOn.pixels + expected.size()), expected);
}

TEST(ReadPcx, RefusesSizesOutOfRangeBeforeAllocating)
{
    test::PcxFixture tall = EightBit(65535, 1, {});
    tall.bottom = 65535; // 65535 x 65536
    test::PcxFixture upsideDown = EightBit(4, 1, {});
    upsideDown.top = 10;
    upsideDown.bottom = 5;
    for (const test::PcxFixture &pcx : { tall, upsideDown }) {
        Image image;
        const test::ReadResult r = Read(image, test::BuildPcx(pcx));
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.error, PictureError::BadSize);
        EXPECT_EQ(image.pixels, nullptr);
    }
}

} // namespace
} // namespace tarn
