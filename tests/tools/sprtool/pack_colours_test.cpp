// pack_colours_test.cpp -- pack takes GIF, PCX and PNG pictures and draws them in the bank's palette
#include "engine/image/run_length.h"
#include "engine/image/sprite_bank.h"
#include "formats/checksum.h"
#include "formats/gif_writer.h"
#include "formats/pcx_writer.h"
#include "tests/image/bank_files.h"
#include "tests/image/image_references.h"
#include "tests/tools/sprtool/command_result.h"
#include "tools/sprtool/picture_file.h"
#include "tools/sprtool/png_file.h"
#include "tools/sprtool/source_picture.h"
#include "tools/sprtool/tool_display.h"

#include <gtest/gtest.h>

#include <png.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numeric>

namespace tarn {
namespace {

using Colour = std::array<uint8_t, 3>;

// The fighter as the modder means it: '.' transparent, letters the colours below.
const std::vector<std::string> kFighter = {
    "..hh..",
    ".shhs.",
    "sbbbbs",
    ".b..b.",
    ".r..r.",
};
const std::map<char, Colour> kMeant = {
    { 'h', { 250, 220, 180 } }, // skin
    { 's', { 40, 40, 200 } }, // sleeves
    { 'b', { 20, 120, 30 } }, // body
    { 'r', { 200, 30, 30 } }, // boots
};
// The bank's palette: the fighter's colours among others, in an order of its own.
const std::vector<Colour> kBankPalette = {
    { 0, 0, 0 },
    { 200, 30, 30 },
    { 90, 90, 90 },
    { 20, 120, 30 },
    { 250, 220, 180 },
    { 40, 40, 200 },
    { 255, 0, 255 },
    { 255, 255, 255 },
};

// The fighter as palette indexes of `palette`, with `clear` for the transparent cells.
std::vector<uint8_t> Indexes(const std::vector<Colour> &palette, uint8_t clear)
{
    std::vector<uint8_t> indexes;
    for (const std::string &row : kFighter)
        for (char c : row) {
            if (c == '.') {
                indexes.push_back(clear);
                continue;
            }
            const auto at = std::find(palette.begin(), palette.end(), kMeant.at(c));
            indexes.push_back(static_cast<uint8_t>(at - palette.begin()));
        }
    return indexes;
}

IndexedPicture Picture(const std::vector<uint8_t> &pixels, const std::vector<Colour> &palette)
{
    IndexedPicture picture;
    picture.width = static_cast<uint16_t>(kFighter[0].size());
    picture.height = static_cast<uint16_t>(kFighter.size());
    picture.pixels = pixels;
    picture.palette = palette;
    return picture;
}

// Pillow's way: a palette of only the colours used, in an order of its own.
const std::vector<Colour> kShuffled
    = { { 9, 9, 9 }, { 20, 120, 30 }, { 200, 30, 30 }, { 40, 40, 200 }, { 250, 220, 180 } };

// An interlaced GIF: rows stored in the order of the four passes, and the image's interlace flag.
std::vector<uint8_t> InterlacedGif(const std::vector<uint8_t> &pixels, const std::vector<Colour> &palette)
{
    const size_t width = kFighter[0].size(), height = kFighter.size();
    std::vector<uint8_t> arrival;
    static constexpr size_t kStart[4] = { 0, 4, 2, 1 }, kStep[4] = { 8, 8, 4, 2 };
    for (int pass = 0; pass < 4; ++pass)
        for (size_t y = kStart[pass]; y < height; y += kStep[pass])
            arrival.insert(arrival.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
    std::vector<uint8_t> gif = WriteGif(Picture(arrival, palette));
    const size_t tableBytes = size_t { 3 } << ((gif[10] & 7) + 1);
    gif[13 + tableBytes + 9] |= 0x40;
    return gif;
}

void WriteRgbaPng(const std::string &path, const std::vector<uint8_t> &rgba)
{
    png_image image {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(kFighter[0].size());
    image.height = static_cast<png_uint_32>(kFighter.size());
    image.format = PNG_FORMAT_RGBA;
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) << image.message;
}

std::vector<uint8_t> FighterRgba(Colour off = { 0, 0, 0 })
{
    std::vector<uint8_t> rgba;
    for (const std::string &row : kFighter)
        for (char c : row) {
            Colour colour = c == '.' ? Colour { 255, 255, 255 } : kMeant.at(c);
            if (c == 'b')
                for (int k = 0; k < 3; ++k)
                    colour[k] = static_cast<uint8_t>(colour[k] + off[k]);
            rgba.insert(rgba.end(), { colour[0], colour[1], colour[2], static_cast<uint8_t>(c == '.' ? 0 : 255) });
        }
    return rgba;
}

// The cells of a loaded type 5 frame, decoded from its stream: palette indexes, -1 for skipped.
std::vector<int> Cells(const SpriteFrame &frame)
{
    std::vector<int> cells(size_t { frame.width } * frame.height, -1);
    const uint8_t *p = frame.pixels;
    size_t at = 0;
    while (at < cells.size()) {
        at += ReadRunCount(p);
        if (at >= cells.size())
            break;
        for (uint32_t copy = ReadRunCount(p); copy > 0; --copy)
            cells[at++] = *p++;
    }
    return cells;
}

// The colours the game shows for each cell, as letters of kFighter.
std::vector<std::string> Shown(const SpriteFrame &frame)
{
    const std::vector<int> cells = Cells(frame);
    std::vector<std::string> rows(frame.height, std::string(frame.width, '?'));
    for (size_t i = 0; i < cells.size(); ++i) {
        char &shown = rows[i / frame.width][i % frame.width];
        if (cells[i] < 0) {
            shown = '.';
            continue;
        }
        for (const auto &[letter, colour] : kMeant)
            if (kBankPalette[static_cast<size_t>(cells[i])] == colour)
                shown = letter;
    }
    return rows;
}

test::CommandResult Pack(const std::string &folder, const std::string &manifest, bool nearest = false)
{
    std::ofstream(folder + "bank.txt", std::ios::trunc) << manifest;
    std::filesystem::remove(folder + "HERO.SPR");
    return test::Capture([&](std::ostream &out, std::ostream &err) {
        return RunPack(folder + "bank.txt", folder + "HERO.SPR", out, err, PackOptions { nearest });
    });
}

struct PackColours : ::testing::Test {
    std::string folder;
    void SetUp() override
    {
        folder = test::BankFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::string reason;
        std::vector<Rgba> bankPalette;
        for (const Colour &c : kBankPalette)
            bankPalette.push_back({ c[0], c[1], c[2], 255 });
        std::vector<uint8_t> swatch(kBankPalette.size());
        std::iota(swatch.begin(), swatch.end(), 0);
        ASSERT_TRUE(WriteIndexedPng(folder + "palette.png", 8, 1, swatch, bankPalette, reason)) << reason;
    }
};

// Every way a drawing tool saves the fighter ends in the colours the modder meant.
TEST_F(PackColours, ReorderedPalettesGetTheIntendedColours)
{
    // A palette PNG whose palette runs backwards, with its transparent entry marked by alpha.
    std::vector<Rgba> backwards;
    for (auto c = kBankPalette.rbegin(); c != kBankPalette.rend(); ++c)
        backwards.push_back({ (*c)[0], (*c)[1], (*c)[2], 255 });
    backwards[1][3] = 0;
    std::vector<Colour> backwardsRgb(kBankPalette.rbegin(), kBankPalette.rend());
    std::string reason;
    ASSERT_TRUE(WriteIndexedPng(folder + "backwards.png", 6, 5, Indexes(backwardsRgb, 1), backwards, reason));
    test::WriteBytes(folder + "shuffled.gif", WriteGif(Picture(Indexes(kShuffled, 0), kShuffled)));
    test::WriteBytes(folder + "interlaced.gif", InterlacedGif(Indexes(kShuffled, 0), kShuffled));
    test::WriteBytes(folder + "shuffled.pcx", WritePcx(Picture(Indexes(kShuffled, 0), kShuffled)));
    WriteRgbaPng(folder + "truecolour.png", FighterRgba());

    const test::CommandResult packed = Pack(folder,
        "palette 0 palette.png\n"
        "frame 0 backwards.png\n" // transparent by the PNG's alpha
        "frame 1 shuffled.gif transparent 0\n"
        "frame 2 interlaced.gif transparent 0\n"
        "frame 3 shuffled.pcx transparent 0\n"
        "frame 4 truecolour.png\n");
    ASSERT_EQ(packed.code, kExitDone) << packed.err;
    EXPECT_EQ(packed.err, "");
    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "HERO.SPR").c_str());
    ASSERT_EQ(bank.error, SpriteBankError::None) << DescribeSpriteBankError(bank.error);
    EXPECT_EQ(bank.colourTables[0]->colours, kBankPalette.size()) << "a PNG palette keeps its own length";
    for (uint32_t number = 0; number < 5; ++number) {
        SCOPED_TRACE(number);
        ASSERT_NE(bank.FindFrame(number), nullptr);
        EXPECT_EQ(Shown(*bank.FindFrame(number)), kFighter);
    }
}

TEST_F(PackColours, AColourOutsideThePaletteIsRefusedOrMovedToTheNearest)
{
    // The body is two steps off its palette colour: what a painter's smudge or a resave does.
    WriteRgbaPng(folder + "smudged.png", FighterRgba({ 2, 0, 1 }));
    const test::CommandResult refused = Pack(folder, "palette 0 palette.png\nframe 0 smudged.png\n");
    EXPECT_EQ(refused.code, kExitRefused);
    EXPECT_EQ(refused.err,
        "sprtool: " + folder
            + "bank.txt:2: picture smudged.png: colour #16781f, first at 1,2, is not in palette 0 (pack --nearest "
              "takes the nearest colour)\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "HERO.SPR"));

    const test::CommandResult nearest = Pack(folder, "palette 0 palette.png\nframe 0 smudged.png\n", true);
    ASSERT_EQ(nearest.code, kExitDone) << nearest.err;
    EXPECT_EQ(nearest.out,
        "picture smudged.png (frame 0): 6 pixels took the nearest colour of palette 0\nbank " + folder
            + "HERO.SPR: 1 frame\npalette file " + folder + "HERO.PAL: 1 palette\n");
    ToolDisplay tool;
    ASSERT_TRUE(tool.Open(320, 200));
    SpriteBank bank;
    bank.Load(tool.display, (folder + "HERO.SPR").c_str());
    ASSERT_NE(bank.FindFrame(0), nullptr);
    EXPECT_EQ(Shown(*bank.FindFrame(0)), kFighter);
}

// Picture frames take only what the game reads; other frames take any picture with its colours known.
TEST_F(PackColours, PicturesThatCannotBePackedAreRefusedByName)
{
    test::WriteBytes(folder + "interlaced.gif", InterlacedGif(Indexes(kShuffled, 0), kShuffled));
    WriteRgbaPng(folder + "truecolour.png", FighterRgba());
    IndexedPicture beyond;
    beyond.width = 2;
    beyond.height = 1;
    beyond.pixels = { 1, 3 };
    beyond.palette = { { 0, 0, 0 }, { 200, 30, 30 } };
    test::WriteBytes(folder + "beyond.gif", WriteGif(beyond));
    // A 24-bit PCX header that claims one column more than pack takes, and no pixels: refused
    // before anything is decoded or listed.
    std::vector<uint8_t> wide(128, 0);
    wide[0] = 10, wide[1] = 5, wide[2] = 1, wide[3] = 8, wide[65] = 3;
    wide[8] = 0x00, wide[9] = 0x10, wide[10] = 0xFF, wide[11] = 0x0F; // right 4096, bottom 4095
    wide[66] = 0x01, wide[67] = 0x10; // 4097 bytes a line
    test::WriteBytes(folder + "wide.pcx", wide);
    struct Case {
        const char *manifest;
        const char *reason;
    };
    const Case cases[] = {
        { "frame 0 interlaced.gif type 8",
            "bank.txt:1: picture interlaced.gif: the game does not read interlaced GIFs (save it without "
            "interlacing)" },
        { "frame 0 truecolour.png type 8",
            "bank.txt:1: picture truecolour.png: the game reads GIF and PCX pictures, not PNG" },
        { "palette 0 truecolour.png",
            "bank.txt:1: picture truecolour.png: a PNG without a palette has no colour table to take (save it with "
            "256 colours or fewer)" },
        { "palette 0 palette.png\nframe 0 truecolour.png transparent 3",
            "bank.txt:2: picture truecolour.png: 'transparent' names an index, and this PNG has no palette (mark "
            "transparent pixels with alpha 0 instead)" },
        { "palette 0 palette.png\nframe 0 nowhere.png", "bank.txt:2: picture nowhere.png: cannot be opened" },
        // A GIF's codes may name indexes its colour table does not have.
        { "palette 0 palette.png\nframe 0 beyond.gif",
            "bank.txt:2: picture beyond.gif: the pixel at 1,0 has index 3, beyond the 2 colours of its palette" },
        { "palette 0 wide.pcx", "bank.txt:1: picture wide.pcx: the picture has more than 4096 x 4096 pixels" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.manifest);
        const test::CommandResult result = Pack(folder, c.manifest);
        EXPECT_EQ(result.code, kExitRefused);
        EXPECT_EQ(result.err, "sprtool: " + folder + c.reason + "\n");
    }
    // A PNG cut short gets libpng's reason in one line, after the picture's name.
    std::vector<uint8_t> png;
    {
        std::ifstream in(folder + "palette.png", std::ios::binary);
        png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    png.resize(png.size() / 2);
    test::WriteBytes(folder + "cut.png", png);
    const test::CommandResult cut = Pack(folder, "palette 0 cut.png\n");
    EXPECT_EQ(cut.code, kExitRefused);
    EXPECT_TRUE(cut.OneErrorLine()) << cut.err;
    EXPECT_EQ(cut.err.rfind("sprtool: " + folder + "bank.txt:1: picture cut.png: ", 0), 0u) << cut.err;
}

// The game looks for a bank's pictures beside the bank, wherever the manifest's pictures are.
TEST_F(PackColours, WarnsWhenTheBankWouldNotFindItsPicture)
{
    test::WriteBytes(folder + "scene.gif", WriteGif(Picture(Indexes(kShuffled, 0), kShuffled)));
    std::ofstream(folder + "bank.txt") << "frame 0 scene.gif type 8\n";
    const std::string elsewhere = test::BankFolder("PackColoursElsewhere");
    auto pack = [&] {
        return test::Capture([&](std::ostream &out, std::ostream &err) {
            return RunPack(folder + "bank.txt", elsewhere + "HERO.SPR", out, err);
        });
    };
    test::CommandResult packed = pack();
    EXPECT_EQ(packed.code, kExitDone);
    EXPECT_EQ(packed.err,
        "sprtool: warning: " + elsewhere + "HERO.SPR names picture scene.gif, which is not in "
            + elsewhere.substr(0, elsewhere.size() - 1) + ": the game looks for it beside the bank (copy " + folder
            + "scene.gif there)\n");
    test::WriteBytes(elsewhere + "scene.gif", WriteGif(Picture(Indexes(kShuffled, 1), kShuffled)));
    packed = pack();
    EXPECT_NE(packed.err.find("is not the " + folder + "scene.gif that was packed"), std::string::npos) << packed.err;
    std::filesystem::copy_file(
        folder + "scene.gif", elsewhere + "scene.gif", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(pack().err, "");
}

// Real pictures: every corpus file the game takes, and the interlaced GIFs it refuses, reach pack
// with the pixels established decoders made of them (for the interlaced ones, in row order).
TEST(SourcePicture, CorpusPicturesGiveTheReferencePixels)
{
    const std::string corpus = TARN_CORPUS_DIR;
    const std::vector<test::ImageReference> references = test::ReadImageReferences(corpus + "/images-reference.tsv");
    if (references.empty())
        GTEST_SKIP() << "no picture corpus in " << corpus;
    int interlaced = 0;
    for (const test::ImageReference &reference : references) {
        const std::string path = corpus + "/" + reference.file;
        if (!reference.accepted && !IsInterlacedGif(path))
            continue;
        SCOPED_TRACE(reference.file);
        interlaced += !reference.accepted;
        SourcePicture picture;
        std::string reason;
        ASSERT_TRUE(LoadSourcePicture(path, picture, reason)) << reason;
        EXPECT_EQ(picture.width, reference.visibleWidth);
        EXPECT_EQ(picture.height, reference.height);
        // The visible pixels as the reference sums them: an index a pixel, or red, green and blue.
        std::vector<uint8_t> bytes;
        for (uint32_t pixel : picture.pixels) {
            if (picture.indexed)
                bytes.push_back(static_cast<uint8_t>(pixel));
            else
                bytes.insert(bytes.end(), picture.colours[pixel].begin(), picture.colours[pixel].begin() + 3);
        }
        EXPECT_EQ(Crc32(bytes.data(), bytes.size()), reference.pixelsCrc);
    }
    EXPECT_GT(interlaced, 0) << "the corpus has an interlaced GIF";
}

} // namespace
} // namespace tarn
