// sprite_bank_test.cpp -- SpriteBank::Load and Free: records, palette files, conversions, pictures
#include "engine/image/sprite_bank.h"

#include "tests/display/display_fixture.h"
#include "tests/image/bank_files.h"
#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::BankFolder;
using test::DrawnFrame;
using test::TestColours;
using test::WriteBytes;

// Every test needs the display first; the ASSERT in SetUp stops the test before any bank is
// loaded.
struct SpriteBankTest : DisplayFixture {
    void SetUp() override { ASSERT_TRUE(SetUpDisplay()); }

    // Writes the bank (and its palette file when given) as `name` in a folder of its own and loads it.
    void Load(const std::string &name, const std::vector<SprFrameSpec> &frames,
        const std::vector<PaletteSpec> *palettes = nullptr, const char *paletteName = nullptr)
    {
        // The folder is named after the running test, so each test writes its banks and palette
        // files under its own folder.
        folder = BankFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        WriteBytes(folder + name, WriteSpr(frames));
        // Without paletteName the palette goes where PaletteFileName says the bank will look.
        // Passing another name lets a test put it where the bank will not find it.
        if (palettes)
            WriteBytes(folder + (paletteName ? paletteName : PaletteFileName(name)), WritePal(*palettes));
        // The same bank object is loaded each time; tests that call Load twice rely on the second
        // load replacing the first.
        bank.Load(display, (folder + name).c_str());
    }

    std::string folder;
    SpriteBank bank;
};

TEST_F(SpriteBankTest, FrameNumbersComeFromTheFirstOffsetAndZeroOffsetsAreEmpty)
{
    SprFrameSpec empty;
    empty.present = false;
    std::vector<PaletteSpec> palettes = { { false, TestColours(4) } };
    // Three offsets: entries 0 and 2 hold drawn records and entry 1 holds none, yet frameCount
    // counts all three.
    Load("THREE.SPR", { DrawnFrame({ "01" }, 1), empty, DrawnFrame({ "2." }, 0) }, &palettes);
    ASSERT_NE(bank.frameData, nullptr);
    EXPECT_EQ(bank.frameCount, 3u);
    EXPECT_NE(bank.FindFrame(0), nullptr);
    EXPECT_EQ(bank.FindFrame(1), nullptr);
    EXPECT_NE(bank.FindFrame(2), nullptr);
    // One past the last frame number finds nothing.
    EXPECT_EQ(bank.FindFrame(3), nullptr);
    // Types 0 and 1 need no palette: the file beside the bank is not read.
    EXPECT_EQ(bank.paletteData, nullptr);
    EXPECT_EQ(bank.error, SpriteBankError::None);
}

TEST_F(SpriteBankTest, ThePaletteFileIsNamedAfterTheBankUpToItsFirstDot)
{
    // Only the file-name part is cut at its first dot. The dot in "dir.v2" is kept, and a name
    // without a dot gets ".PAL" added.
    EXPECT_EQ(PaletteFileName("MY.BANK.SPR"), "MY.PAL");
    EXPECT_EQ(PaletteFileName("GRUNDA.SPR"), "GRUNDA.PAL");
    EXPECT_EQ(PaletteFileName("NODOT"), "NODOT.PAL");
    EXPECT_EQ(PaletteFileName("dir.v2/MY.BANK.SPR"), "dir.v2/MY.PAL");

    std::vector<PaletteSpec> palettes = { { false, TestColours(3) }, { true, TestColours(5) } };
    // The one frame names palette 1, yet both palettes in the file get colour counts and tables.
    Load("MY.BANK.SPR", { DrawnFrame({ "012" }, 5, 1) }, &palettes);
    ASSERT_NE(bank.paletteData, nullptr);
    ASSERT_EQ(bank.paletteCount, 2u);
    EXPECT_EQ(bank.colourCounts[0], 3);
    EXPECT_EQ(bank.colourCounts[1], 5);
    ASSERT_NE(bank.colourTables[1], nullptr);
    EXPECT_EQ(bank.colourTables[0]->rows, 1u);
    EXPECT_EQ(bank.colourTables[1]->rows, 14u);
}

TEST_F(SpriteBankTest, TwoByteCellsBecomePixelsOnceEvenWhenTwoOffsetsNameTheRecord)
{
    std::vector<PaletteSpec> palettes = { { false, TestColours(4) } };
    // This first Load writes the palette file and sets folder; the bank file is rewritten below.
    Load("CELLS.SPR", { DrawnFrame({ "3.", ".1" }, 3), DrawnFrame({ "21" }, 2) }, &palettes);
    // Frame 2 is the record of frame 0 again.
    std::vector<uint8_t> spr = WriteSpr({ DrawnFrame({ "3.", ".1" }, 3), DrawnFrame({ "21" }, 2) });
    // Inserting 4 zero bytes after the second entry makes a third table entry. Offsets are
    // little-endian, and adding 4 to the low bytes only holds while every offset stays below 256.
    spr.insert(spr.begin() + 8, { 0, 0, 0, 0 });
    for (int i = 0; i < 3; ++i)
        spr[4 * i] = static_cast<uint8_t>(spr[4 * i] + 4); // the table grew by one entry
    // Entry 2 takes entry 0's low byte, and its upper bytes are the inserted zeros, so both
    // entries name the same record.
    spr[8] = spr[0];
    WriteBytes(folder + "CELLS.SPR", spr);
    bank.Load(display, (folder + "CELLS.SPR").c_str());
    ASSERT_EQ(bank.frameCount, 3u);

    // A converted pixel is the 16-bit table entry for its cell index.
    const ColourTable &table = *bank.colourTables[0];
    // Each pixel is read as two bytes, low byte first.
    auto pixelAt = [](const uint8_t *p) { return static_cast<uint16_t>(p[0] | p[1] << 8); };
    const SpriteFrame *rle = bank.FindFrame(0);
    ASSERT_NE(rle, nullptr);
    // Stream: skip 0, copy 1 (cell 3), skip 2, copy 1 (cell 1).
    EXPECT_EQ(pixelAt(rle->pixels + 2), table.entries[3]);
    EXPECT_EQ(pixelAt(rle->pixels + 6), table.entries[1]);
    EXPECT_EQ(rle->pixels[4], 2); // counts stay as they are
    const SpriteFrame *plain = bank.FindFrame(1);
    ASSERT_NE(plain, nullptr);
    // A plain frame holds its pixels back to back, two bytes each, so "21" gives entry 2 then
    // entry 1.
    EXPECT_EQ(pixelAt(plain->pixels), table.entries[2]);
    EXPECT_EQ(pixelAt(plain->pixels + 2), table.entries[1]);
}

TEST_F(SpriteBankTest, ConsecutivePictureFramesNamingOneFileShareASlot)
{
    folder = BankFolder("pictures");
    // Eight pixels below 4 fit the 2-bit table of a 4×2 GIF. Both files hold the same picture, so
    // only the file name decides sharing.
    const test::Bytes pixels = test::NoiseBytes(4 * 2, 4, 3);
    WriteBytes(folder + "a.gif", test::SimpleGif(4, 2, 2, pixels));
    WriteBytes(folder + "b.gif", test::SimpleGif(4, 2, 2, pixels));
    auto picture = [](const char *name) {
        SprFrameSpec frame;
        frame.type = 8;
        frame.width = 2;
        frame.height = 2;
        frame.pictureName = name;
        return frame;
    };
    // The slots go a→0, a→0 (same name as the frame before), b→1, then a→2: a name seen earlier
    // but not on the previous frame gets a new slot.
    WriteBytes(
        folder + "PICS.SPR", WriteSpr({ picture("a.gif"), picture("a.gif"), picture("b.gif"), picture("a.gif") }));
    bank.Load(display, (folder + "PICS.SPR").c_str());
    EXPECT_EQ(bank.pictureCount, 3u);
    const uint8_t expected[] = { 0, 0, 1, 2 };
    for (uint32_t i = 0; i < 4; ++i) {
        const SpriteFrame *frame = bank.FindFrame(i);
        ASSERT_NE(frame, nullptr) << i;
        EXPECT_EQ(frame->pictureSlot, expected[i]) << i;
        EXPECT_EQ(frame->record[10], expected[i]) << i; // written into the record too
    }
    for (uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_NE(bank.pictureSurfaces[slot], nullptr) << slot;
        EXPECT_NE(bank.pictureColourTables[slot], nullptr) << slot;
    }
    EXPECT_EQ(bank.paletteData, nullptr);
    // Free drops every slot, so the second Free finds nothing left to release.
    bank.Free();
    EXPECT_EQ(bank.pictureCount, 0u);
    EXPECT_EQ(bank.pictureSurfaces[0], nullptr);
    bank.Free(); // twice is harmless
}

TEST_F(SpriteBankTest, PicturesOverTheCallersPixelLimitAreRefused)
{
    folder = BankFolder("picture_limit");
    WriteBytes(folder + "a.gif", test::SimpleGif(4, 2, 2, test::NoiseBytes(4 * 2, 4, 5)));
    SprFrameSpec frame;
    frame.type = 8;
    frame.width = 2;
    frame.height = 2;
    frame.pictureName = "a.gif";
    WriteBytes(folder + "PIC.SPR", WriteSpr({ frame }));

    // The third argument caps a picture's pixel count. The 4×2 picture has 8 pixels, so a cap of 8
    // accepts it and 7 refuses it with BadSize.
    bank.Load(display, (folder + "PIC.SPR").c_str(), 8);
    EXPECT_NE(bank.pictureSurfaces[0], nullptr);
    EXPECT_EQ(bank.error, SpriteBankError::None);

    // The second load replaces the first, so the slot filled above is empty after this refusal.
    bank.Load(display, (folder + "PIC.SPR").c_str(), 7);
    EXPECT_EQ(bank.pictureSurfaces[0], nullptr);
    EXPECT_EQ(bank.pictureErrors[0], PictureError::BadSize);
    EXPECT_EQ(bank.error, SpriteBankError::PictureRefused);
}

TEST_F(SpriteBankTest, PictureNamesMustBePlainFileNamesInTheBanksFolder)
{
    // Rejected names are the empty name, any "..", either slash, a drive colon, and reserved
    // device names in any case, with or without extension. COM10 and CONSOLE pass because they
    // only begin with one. A 63-character name passes and a 64-character one does not.
    const struct {
        const char *name;
        bool plain;
    } cases[] = {
        { "a.gif", true },
        { "PIC.PCX", true },
        { "", false },
        { "../a.gif", false },
        { "a..gif", false },
        { "sub/a.gif", false },
        { "sub\\a.gif", false },
        { "/etc/passwd", false },
        { "C:a.gif", false },
        { "NUL", false },
        { "con.gif", false },
        { "Com1.pcx", false },
        { "lpt9", false },
        { "COM10.gif", true },
        { "CONSOLE.gif", true },
    };
    // The length is passed apart from the string; strlen keeps the two equal here.
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainPictureName(c.name, std::strlen(c.name)), c.plain) << c.name;
    EXPECT_TRUE(IsPlainPictureName(std::string(63, 'a').c_str(), 63));
    EXPECT_FALSE(IsPlainPictureName(std::string(64, 'a').c_str(), 64));

    SprFrameSpec frame;
    frame.type = 8;
    frame.width = frame.height = 1;
    frame.pictureName = "../outside.gif";
    // The bad name drops only its own frame: the drawn frame after it still loads, and no slot is
    // taken.
    Load("BADNAME.SPR", { frame, DrawnFrame({ "0" }, 1) });
    EXPECT_EQ(bank.FindFrame(0), nullptr);
    EXPECT_NE(bank.FindFrame(1), nullptr);
    EXPECT_EQ(bank.pictureCount, 0u);
    EXPECT_EQ(bank.error, SpriteBankError::BadPictureName);
}

TEST_F(SpriteBankTest, MoreThan64PicturesKeepTheFirst64Slots)
{
    std::vector<SprFrameSpec> frames;
    // 66 picture frames, none with a file behind it.
    for (int i = 0; i < 66; ++i) {
        SprFrameSpec frame;
        frame.type = 8;
        frame.width = frame.height = 1;
        // Missing files: their slots still count.
        frame.pictureName = std::to_string(i);
        frame.pictureName += ".gif";
        frames.push_back(frame);
    }
    Load("MANY.SPR", frames);
    // Every slot is taken even though each open fails; frames 64 and 65 find no slot and are
    // dropped.
    EXPECT_EQ(bank.pictureCount, 64u);
    EXPECT_NE(bank.FindFrame(63), nullptr);
    EXPECT_EQ(bank.FindFrame(64), nullptr);
    EXPECT_EQ(bank.FindFrame(65), nullptr);
    EXPECT_EQ(bank.pictureSurfaces[0], nullptr);
    // The per-slot error records why each picture was refused, while bank.error holds the
    // bank-wide PictureRefused.
    EXPECT_EQ(bank.pictureErrors[0], PictureError::CannotOpen);
    EXPECT_EQ(bank.error, SpriteBankError::PictureRefused);
}

TEST_F(SpriteBankTest, RecordsThatCannotBeTrustedAreLeftOut)
{
    std::vector<PaletteSpec> palettes = { { false, TestColours(4) } };
    // Builds a frame whose record bytes are written exactly as given, type 5 unless another type
    // is passed.
    auto raw = [](uint16_t width, uint16_t height, std::vector<uint8_t> data, uint8_t type = 5) {
        SprFrameSpec frame;
        frame.type = type;
        frame.width = width;
        frame.height = height;
        frame.useRawData = true;
        frame.rawData = std::move(data);
        return frame;
    };
    // Each row alternates a skip count and a copy count, and each copy is followed by that many
    // cells, until width columns are covered. On a 4-wide row, {1, 2, 0, 1, 1} is skip 1, copy
    // cells 0 and 1, skip 1, ending at column 4. A count byte with bit 7 set takes the next byte
    // too: 0x81 0x00 is (0x01 << 8) | 0x00 = 256. Counts that pass the row end, or streams or
    // cells that end early, make the record refused.
    const struct {
        const char *name;
        SprFrameSpec frame;
        bool valid;
    } cases[] = {
        { "ends after a skip", raw(4, 1, { 1, 2, 0, 1, 1 }), true },
        { "ends after a copy", raw(4, 1, { 1, 3, 0, 1, 2 }), true },
        { "two-byte count 0x81 0x00 = 256", raw(256, 1, { 0x81, 0x00 }), true },
        { "0x7F = 127", raw(127, 1, { 0x7F }), true },
        { "zero copies", raw(2, 1, { 0, 0, 1, 0, 0, 1, 3 }), true },
        { "skip overshoots", raw(4, 1, { 5 }), false },
        { "copy overshoots", raw(4, 1, { 1, 4, 0, 0, 0, 0 }), false },
        { "stream stops short", raw(4, 2, { 1, 2, 0, 1 }), false },
        { "cells past the file", raw(4, 1, { 0, 4, 1 }), false },
        { "two-byte count cut by the file", raw(300, 1, { 0x81 }), false },
        { "plain cells past the file", raw(4, 4, { 1, 2, 3 }, 4), false },
    };
    for (const auto &c : cases) {
        // Each case rewrites and reloads RECORD.SPR, so refusedFrames reflects that case alone.
        Load("RECORD.SPR", { c.frame }, &palettes);
        EXPECT_EQ(bank.FindFrame(0) != nullptr, c.valid) << c.name;
        EXPECT_EQ(bank.refusedFrames, c.valid ? 0u : 1u) << c.name;
    }
}

TEST_F(SpriteBankTest, OffsetsOutsideTheFileAndShortTablesAreRefused)
{
    std::vector<uint8_t> spr = WriteSpr({ DrawnFrame({ "0" }, 1), DrawnFrame({ "1" }, 1) });
    // This is the low byte of the second offset; 0xF0 lies beyond this small file, so frame 1 is
    // refused and frame 0 kept.
    spr[4] = 0xF0; // frame 1 far past the end
    folder = BankFolder("offsets");
    WriteBytes(folder + "OFF.SPR", spr);
    bank.Load(display, (folder + "OFF.SPR").c_str());
    EXPECT_NE(bank.FindFrame(0), nullptr);
    EXPECT_EQ(bank.FindFrame(1), nullptr);
    EXPECT_EQ(bank.error, SpriteBankError::FrameOutsideFile);

    // The first offset also sets the table length at 4 bytes per entry. 12 claims three entries in
    // a 5-byte file, 0 claims none, and fewer than 4 bytes hold no offset at all; each case leaves
    // the bank without frame data.
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
    } refused[] = {
        { "empty", {} },
        { "three bytes", { 4, 0, 0 } },
        { "table past the end", { 12, 0, 0, 0, 1 } },
        { "first offset 0", { 0, 0, 0, 0, 0, 0, 0, 0 } },
    };
    for (const auto &c : refused) {
        WriteBytes(folder + "OFF.SPR", c.bytes);
        bank.Load(display, (folder + "OFF.SPR").c_str());
        EXPECT_EQ(bank.frameData, nullptr) << c.name;
        EXPECT_EQ(bank.FindFrame(0), nullptr) << c.name;
        EXPECT_EQ(bank.error, SpriteBankError::BadOffsetTable) << c.name;
    }
    bank.Load(display, (folder + "MISSING.SPR").c_str());
    EXPECT_EQ(bank.error, SpriteBankError::CannotOpen);
    // A 64-character base name gives NameTooLong rather than CannotOpen.
    bank.Load(display, (folder + std::string(64, 'N') + ".SPR").c_str());
    EXPECT_EQ(bank.error, SpriteBankError::NameTooLong);
}

TEST_F(SpriteBankTest, PalettesOutsideTheirFileOrNumberedTooHighBuildNoTable)
{
    std::vector<PaletteSpec> palettes = { { false, TestColours(2) } };
    // Frame 1 names palette 7 while the file holds only one palette.
    Load("PALS.SPR", { DrawnFrame({ "0" }, 5, 0), DrawnFrame({ "0" }, 3, 7) }, &palettes);
    EXPECT_EQ(bank.paletteCount, 1u);
    EXPECT_NE(bank.FindFrame(1), nullptr); // still collides; never drawn or converted
    EXPECT_EQ(bank.error, SpriteBankError::PaletteOutOfRange);

    // A record claiming 100 colours in a file that holds 2.
    std::vector<uint8_t> pal = WritePal(palettes);
    pal[4] = 100;
    WriteBytes(folder + "PALS.PAL", pal);
    bank.Load(display, (folder + "PALS.SPR").c_str());
    // The palette count still reads 1; only the table built from the bad record is withheld.
    ASSERT_EQ(bank.paletteCount, 1u);
    EXPECT_EQ(bank.colourTables[0], nullptr);
    EXPECT_EQ(bank.error, SpriteBankError::BadPalette);

    // With the palette file gone, frames still load and the bank reports NoPaletteFile. folder
    // still comes from the Load at the start of this test.
    std::remove((folder + "PALS.PAL").c_str());
    bank.Load(display, (folder + "PALS.SPR").c_str());
    EXPECT_EQ(bank.paletteData, nullptr);
    EXPECT_NE(bank.FindFrame(0), nullptr);
    EXPECT_EQ(bank.error, SpriteBankError::NoPaletteFile);
}

} // namespace
} // namespace tarn
