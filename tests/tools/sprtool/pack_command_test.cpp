// pack_command_test.cpp -- sprtool pack, and its banks through info, sheet and the engine's loader
#include "engine/image/sprite_bank.h"
#include "formats/gif_writer.h"
#include "formats/pcx_writer.h"
#include "tests/formats/bmp_file.h"
#include "tests/image/bank_files.h"
#include "tests/tools/sprtool/command_result.h"
#include "tools/sprtool/bank_sheet.h"
#include "tools/sprtool/tool_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn {
namespace {

using Colour = std::array<uint8_t, 3>;

IndexedPicture Picture(uint16_t width, uint16_t height, std::vector<uint8_t> pixels, std::vector<Colour> palette)
{
    IndexedPicture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels = std::move(pixels);
    picture.palette = std::move(palette);
    return picture;
}

std::vector<uint8_t> ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

test::CommandResult Pack(const std::string &manifest, const std::string &bank)
{
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunPack(manifest, bank, out, err); });
}

// A colour after the trip through a 5-6-5 pixel and the BMP writer: within 8 of each channel.
bool Near(const std::array<uint8_t, 3> &bgr, const Colour &rgb, int tolerance = 8)
{
    for (int c = 0; c < 3; ++c)
        if (std::abs(bgr[2 - c] - rgb[c]) > tolerance)
            return false;
    return true;
}

Colour Mix(const Colour &a, const Colour &b)
{
    return { static_cast<uint8_t>((a[0] + b[0]) / 2), static_cast<uint8_t>((a[1] + b[1]) / 2),
        static_cast<uint8_t>((a[2] + b[2]) / 2) };
}

// Pictures and a manifest that between them use every kind of line: two palettes (one from a PCX
// with a space in its name, shaded), a GIF frame with a transparent index, an odd-width PCX frame
// of type 21, a frame on the second palette, a picture frame, and frame 1 left out.
struct PackRoundTrip : ::testing::Test {
    std::string folder;
    std::vector<Colour> colours = test::TestColours(16, 3);
    std::vector<Colour> darkColours = test::TestColours(256, 4);
    std::vector<Colour> sceneColours = test::TestColours(4, 5);

    void SetUp() override
    {
        folder = test::BankFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        test::WriteBytes(folder + "palette.gif", WriteGif(Picture(1, 1, { 0 }, colours)));
        test::WriteBytes(folder + "dark colours.pcx", WritePcx(Picture(1, 1, { 0 }, darkColours)));
        // Index 0 is transparent; the pictures are saved with the palettes their frames use.
        const std::vector<uint8_t> hero { 0, 1, 2, 0, 3, 4, 5, 3, 0, 6, 6, 0 };
        test::WriteBytes(folder + "hero.gif", WriteGif(Picture(4, 3, hero, colours)));
        test::WriteBytes(folder + "dark hero.gif", WriteGif(Picture(4, 3, hero, darkColours)));
        // Five columns: the PCX line is padded to six, and the padding must not become a column.
        test::WriteBytes(folder + "wide.pcx", WritePcx(Picture(5, 2, { 7, 8, 9, 10, 15, 11, 12, 13, 14, 7 }, colours)));
        test::WriteBytes(folder + "scene.gif", WriteGif(Picture(3, 2, { 0, 1, 2, 3, 0, 1 }, sceneColours)));
        std::ofstream(folder + "bank.txt") << "# the round trip fixture\n"
                                              "palette 0 palette.gif\n"
                                              "palette 1 \"dark colours.pcx\" shaded\n"
                                              "frame 0 hero.gif transparent 0\n"
                                              "frame 2 wide.pcx type 21   # drawn with effect 0 only\n"
                                              "frame 3 \"dark hero.gif\" transparent 0 palette 1\n"
                                              "frame 4 scene.gif type 8 transparent 0\n";
    }
};

TEST_F(PackRoundTrip, PackedBankLoadsInTheEngineWithItsPaletteFile)
{
    // The palette file is named after the bank up to the first dot of its name.
    const test::CommandResult packed = Pack(folder + "bank.txt", folder + "HERO.V2.SPR");
    ASSERT_EQ(packed.code, kExitDone) << packed.err;
    EXPECT_EQ(
        packed.out, "bank " + folder + "HERO.V2.SPR: 4 frames\npalette file " + folder + "HERO.PAL: 2 palettes\n");

    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "HERO.V2.SPR").c_str());
    EXPECT_EQ(bank.error, SpriteBankError::None) << DescribeSpriteBankError(bank.error);
    EXPECT_EQ(bank.frameCount, 5u);
    EXPECT_EQ(bank.paletteCount, 2u);
    EXPECT_EQ(bank.FindFrame(1), nullptr);
    struct Expected {
        uint32_t number;
        uint8_t type;
        uint16_t width, height;
        uint8_t palette;
    };
    for (const Expected &e : { Expected { 0, 5, 4, 3, 0 }, Expected { 2, 21, 5, 2, 0 }, Expected { 3, 5, 4, 3, 1 },
             Expected { 4, 8, 3, 2, 0 } }) {
        SCOPED_TRACE(e.number);
        const SpriteFrame *frame = bank.FindFrame(e.number);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->type, e.type);
        EXPECT_EQ(frame->width, e.width);
        EXPECT_EQ(frame->height, e.height);
        EXPECT_EQ(frame->palette, e.palette);
    }
    EXPECT_EQ(bank.FindFrame(4)->keyIndex, 0);
    EXPECT_NE(bank.pictureSurfaces[0], nullptr) << "scene.gif beside the bank";
    EXPECT_EQ(bank.colourTables[0]->colours, 16u);
    EXPECT_EQ(bank.colourTables[1]->rows, 14u);
}

TEST_F(PackRoundTrip, InfoListsEveryFrameAndPalette)
{
    ASSERT_EQ(Pack(folder + "bank.txt", folder + "HERO.SPR").code, kExitDone);
    const test::CommandResult info
        = test::Capture([&](std::ostream &out, std::ostream &err) { return RunInfo(folder + "HERO.SPR", out, err); });
    EXPECT_EQ(info.code, kExitDone) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_EQ(info.out,
        "bank " + folder
            + "HERO.SPR: 5 frame numbers, 4 records, 1 picture\n"
              "frame  type  width  height  palette  notes\n"
              "    0     5      4       3        0  run-length, drawn with any effect\n"
              "    2    21      5       2        0  run-length, drawn with effect 0 only\n"
              "    3     5      4       3        1  run-length, drawn with any effect\n"
              "    4     8      3       2        -  picture scene.gif at 0,0 key 0, slot 0: loaded\n"
              "palette file "
            + folder
            + "HERO.PAL: 2 palettes\n"
              "palette  colours  shading\n"
              "      0       16  plain\n"
              "      1      256  shaded, 14 rows\n");
}

// The sheet shows what the engine draws: the bank's palette colours in each frame's box, the
// checkerboard through skipped cells, and with a half-translucent effect the checkerboard through
// the colours of shaded palettes, while type 21 frames and frames on plain palettes are not drawn.
TEST_F(PackRoundTrip, SheetDrawsTheFramesAsTheEngineDoes)
{
    ASSERT_EQ(Pack(folder + "bank.txt", folder + "HERO.SPR").code, kExitDone);
    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "HERO.SPR").c_str());
    BankSheetLayout layout;
    ASSERT_TRUE(LayOutBankSheet(bank, layout));
    ASSERT_EQ(layout.places.size(), 4u);
    auto place = [&](uint32_t number) {
        for (const SheetPlace &p : layout.places)
            if (p.number == number)
                return p;
        ADD_FAILURE() << "frame " << number << " has no place";
        return SheetPlace {};
    };
    const Colour light { kCheckerLight[0], kCheckerLight[1], kCheckerLight[2] };

    for (const char *effect : { "0", "0x20" }) {
        SCOPED_TRACE(effect);
        const std::string bmpPath = folder + "sheet.bmp";
        const test::CommandResult sheet = test::Capture([&](std::ostream &out, std::ostream &err) {
            return RunSprtool({ "sheet", folder + "HERO.SPR", bmpPath, "--effect", effect }, out, err);
        });
        ASSERT_EQ(sheet.code, kExitDone) << sheet.err;
        const std::vector<uint8_t> bmp = ReadFile(bmpPath);
        ASSERT_GT(bmp.size(), 54u);
        EXPECT_EQ(test::U32At(bmp, 18), static_cast<uint32_t>(layout.width));
        EXPECT_EQ(test::U32At(bmp, 22), static_cast<uint32_t>(layout.height));
        const bool half = std::string(effect) != "0";
        auto shown = [&](const Colour &colour) { return half ? Mix(colour, light) : colour; };
        auto at = [&](uint32_t number, int x, int y) {
            const SheetPlace p = place(number);
            return test::BmpPixel(bmp, p.x + x, p.y + y);
        };

        EXPECT_TRUE(Near(at(0, 0, 0), light)) << "a transparent cell shows the checkerboard";
        // A plain palette has no rows to blend with: the engine leaves such frames out.
        EXPECT_TRUE(Near(at(0, 1, 0), half ? light : colours[1]));
        EXPECT_TRUE(Near(at(0, 2, 2), half ? light : colours[6]));
        EXPECT_TRUE(Near(at(3, 1, 1), shown(darkColours[4]))) << "frame 3 takes the shaded second palette";
        EXPECT_TRUE(Near(at(3, 2, 2), shown(darkColours[6])));
        // Type 21 is drawn only with effect 0; its last visible column is the picture's fifth.
        EXPECT_TRUE(Near(at(2, 4, 0), half ? light : colours[15]));
        // Picture frames are copied with their key, whatever the effect.
        EXPECT_TRUE(Near(at(4, 1, 0), sceneColours[1]));
        EXPECT_TRUE(Near(at(4, 0, 0), light)) << "the key index shows the checkerboard";
    }
}

TEST(PackCommand, RefusesWithTheManifestLineAndOneClearReason)
{
    const std::string folder = test::BankFolder("PackCommandRefusals");
    test::WriteBytes(folder + "two.gif", WriteGif(Picture(1, 1, { 0 }, test::TestColours(2))));
    test::WriteBytes(folder + "four.gif", WriteGif(Picture(2, 1, { 1, 3 }, test::TestColours(4))));
    test::WriteBytes(folder + "rgb.pcx", WritePcxRgb(2, 1, { 1, 2, 3, 4, 5, 6 }));
    test::WriteBytes(folder + "notes.gif", { 'h', 'e', 'l', 'l', 'o' });
    struct Case {
        const char *manifest;
        std::string where; // what follows the manifest's path
    };
    // four.gif's first two colours are two.gif's; its fourth is in no palette of the bank.
    const auto fourth = test::TestColours(4)[3];
    char hex[8];
    std::snprintf(hex, sizeof hex, "#%02x%02x%02x", fourth[0], fourth[1], fourth[2]);
    const Case cases[] = {
        { "palette 0 two.gif\nframe 0 missing.gif", ":2: picture missing.gif: cannot be opened" },
        { "palette 0 notes.gif", ":1: picture notes.gif: neither a GIF, a PCX nor a PNG picture" },
        { "palette 0 rgb.pcx",
            ":1: picture rgb.pcx: a 24-bit picture without a palette has no colour table to take (save it with "
            "256 colours or fewer)" },
        // Picture frames too: the engine does not draw a picture without a palette.
        { "frame 0 rgb.pcx type 8",
            ":1: picture rgb.pcx: a 24-bit picture has no palette indexes (save it with 256 colours "
            "or fewer)" },
        { "palette 0 two.gif\nframe 0 four.gif",
            std::string(":2: picture four.gif: colour ") + hex
                + " (index 3), first at 1,0, is not in palette 0 (pack --nearest takes the nearest colour)" },
        // The transparent index is not a colour, so it may lie outside the palette.
        { "palette 0 two.gif\nframe 0 four.gif transparent 3\nframe 1 four.gif palette 1",
            ":3: frame 1 names palette 1, but the manifest has 1 palette" },
        { "frame 0 two.gif", ":1: frame 0 names palette 0, but the manifest has 0 palettes" },
        { "palette 0 two.gif\nframe 1 two.gif", ": no frame 0: the bank's first record must be frame 0" },
        { "frame 0 two.gif type 7", ":1: frame type 7 is not one of 0, 1, 2, 3, 4, 5, 8, 20, 21" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.manifest);
        std::ofstream(folder + "bank.txt", std::ios::trunc) << c.manifest;
        std::filesystem::remove(folder + "OUT.SPR");
        const test::CommandResult result = Pack(folder + "bank.txt", folder + "OUT.SPR");
        EXPECT_EQ(result.code, kExitRefused);
        EXPECT_EQ(result.err, "sprtool: " + folder + "bank.txt" + c.where + "\n");
        EXPECT_FALSE(std::filesystem::exists(folder + "OUT.SPR")) << "nothing is written for a refused manifest";
    }
    const test::CommandResult missing = Pack(folder + "none.txt", folder + "OUT.SPR");
    EXPECT_EQ(missing.code, kExitRefused);
    EXPECT_EQ(missing.err, "sprtool: " + folder + "none.txt: cannot be read\n");
}

// Frames without a palette byte (types 0 and 1) need no palette and write no palette file.
TEST(PackCommand, IndexFramesWithoutPaletteByteNeedNoPaletteFile)
{
    const std::string folder = test::BankFolder("PackCommandNoPalette");
    test::WriteBytes(folder + "mask.gif", WriteGif(Picture(3, 1, { 0, 1, 0 }, test::TestColours(2))));
    std::ofstream(folder + "bank.txt") << "frame 0 mask.gif type 1 transparent 0\nframe 1 mask.gif type 0\n";
    const test::CommandResult packed = Pack(folder + "bank.txt", folder + "MASK.SPR");
    ASSERT_EQ(packed.code, kExitDone) << packed.err;
    EXPECT_FALSE(std::filesystem::exists(folder + "MASK.PAL"));
    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "MASK.SPR").c_str());
    EXPECT_EQ(bank.error, SpriteBankError::None);
    ASSERT_NE(bank.FindFrame(0), nullptr);
    EXPECT_TRUE(bank.FindFrame(0)->runLength);
    // Skip 1, copy 1 (index 1), then the transparent tail: a skip of 1 and nothing more.
    EXPECT_EQ((std::vector<uint8_t>(bank.FindFrame(0)->pixels, bank.FindFrame(0)->pixels + 4)),
        (std::vector<uint8_t> { 1, 1, 1, 1 }));
}

} // namespace
} // namespace tarn
