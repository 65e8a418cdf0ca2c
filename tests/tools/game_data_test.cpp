// game_data_test.cpp -- the generated banks, palettes and scene: complete, aligned, repeatable
#include "engine/image/gif_reader.h"
#include "tools/assetgen/background.h"
#include "tools/assetgen/fighter_pose.h"
#include "tools/assetgen/game_data.h"

#include <gtest/gtest.h>

namespace tarn::assetgen {
namespace {

// The game data is built once per process and then only read by the tests that use this;
// TheSameBuildWritesTheSameBytes builds its own two copies so that it compares fresh builds.
const GameData &Data()
{
    static const GameData data = MakeGameData();
    return data;
}

// Every sprite number the game draws from each bank.
std::vector<int> DrawnSprites()
{
    // The ranges are inclusive, so the list holds 7 + 9 + 14 + 6 = 36 sprite numbers, from 0 to 50
    // with the gaps 7–8, 18–23 and 38–44.
    std::vector<int> numbers;
    for (auto [first, last] : { std::pair { 0, 6 }, { 9, 17 }, { 24, 37 }, { 45, 50 } })
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    return numbers;
}

bool Opaque(const SprFrameSpec &frame, int x, int y)
{
    // Cells are stored row by row, so (x, y) sits at y * width + x. Nothing checks the bounds, so
    // callers must keep x below width and y below height.
    return frame.cells[static_cast<size_t>(y) * frame.width + x] != kTransparent;
}

TEST(GameData, TheSameBuildWritesTheSameBytes)
{
    // Two separate builds must match file by file, in the same order and with the same names. Each
    // file must also be non-empty, so that two empty outputs cannot pass as equal.
    const std::vector<GameFile> first = EncodeGameFiles(MakeGameData());
    const std::vector<GameFile> second = EncodeGameFiles(MakeGameData());
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].name, second[i].name);
        EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].name;
        EXPECT_FALSE(first[i].bytes.empty()) << first[i].name;
    }
}

TEST(GameData, EveryDrawnSpriteIsADrawableFrameInBothBanks)
{
    // ASSERT stops the test at the first bad frame, because indexing past the bank's size on the
    // next line would read out of range.
    for (const auto *bank : { &Data().firstBank, &Data().secondBank }) {
        for (int number : DrawnSprites()) {
            ASSERT_LT(static_cast<size_t>(number), bank->size()) << number;
            const SprFrameSpec &frame = (*bank)[static_cast<size_t>(number)];
            ASSERT_TRUE(frame.present) << number;
            // The background is a type 8 picture frame that names the scene file, so the size and
            // palette checks for fighter frames do not apply to it.
            if (number == kBackgroundSprite) {
                EXPECT_EQ(frame.type, 8);
                EXPECT_EQ(frame.pictureName, kBackgroundFile);
                continue;
            }
            // run-length frames with a palette byte: drawn with every effect, and they collide
            EXPECT_EQ(frame.type, 5) << number;
            EXPECT_EQ(frame.palette, 0) << number;
            EXPECT_EQ(frame.width, kFrameWidth) << number;
            EXPECT_EQ(frame.height, kFrameHeight) << number;
            EXPECT_EQ(frame.cells.size(), size_t { kFrameWidth } * kFrameHeight) << number;
        }
    }
}

TEST(GameData, PalettesAreShadedAndHoldEveryIndexTheFramesUse)
{
    // Each bank is paired with its own palette, and every cell of every frame must be a valid
    // index into that palette.
    for (const auto &[bank, palette] :
        { std::pair { &Data().firstBank, &Data().firstPalette }, { &Data().secondBank, &Data().secondPalette } }) {
        EXPECT_TRUE(palette->shaded);
        for (const SprFrameSpec &frame : *bank)
            for (int cell : frame.cells)
                ASSERT_LT(cell, static_cast<int>(palette->colours.size()));
    }
    // The two banks must not share one colour list.
    EXPECT_NE(Data().firstPalette.colours, Data().secondPalette.colours);
}

TEST(GameData, SecondBankHoldsTheFirstMirrored)
{
    // Row y of a frame in the second bank is row y of the first, read right to left. For a width
    // of 4, x = 0 pairs with x = 3. The second bank's row stride is taken from the first bank's
    // width.
    for (int number : FighterSpriteNumbers()) {
        const SprFrameSpec &a = Data().firstBank[static_cast<size_t>(number)];
        const SprFrameSpec &b = Data().secondBank[static_cast<size_t>(number)];
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x)
                ASSERT_EQ(a.cells[static_cast<size_t>(y) * a.width + x],
                    b.cells[static_cast<size_t>(y) * a.width + a.width - 1 - x])
                    << number << " at " << x << "," << y;
    }
}

// Feet (or the fallen body) end on the bottom row, the ground line, in every frame but those of
// the jump and the fall; no frame is cut at its top, left or right edge.
TEST(GameData, FightersStandOnTheBottomRowInsideTheirFrames)
{
    for (int number : FighterSpriteNumbers()) {
        const SprFrameSpec &frame = Data().firstBank[static_cast<size_t>(number)];
        // Only the ground check is lifted for the jump and fall frames 13–17, 47 and 48; the top
        // and side checks still apply to them.
        const bool airborne = (number >= 13 && number <= 17) || number == 47 || number == 48;
        bool onGround = false;
        for (int x = 0; x < frame.width; ++x) {
            onGround |= Opaque(frame, x, frame.height - 1);
            EXPECT_FALSE(Opaque(frame, x, 0)) << number << " cut at the top";
        }
        for (int y = 0; y < frame.height; ++y)
            EXPECT_FALSE(Opaque(frame, 0, y) || Opaque(frame, frame.width - 1, y)) << number << " cut at a side";
        EXPECT_TRUE(onGround || airborne) << number;
    }
    // A frame drawn at y = 80 has its bottom row on the ground line.
    EXPECT_EQ(kGroundLine, 80 + kFrameHeight);
}

TEST(GameData, SceneIsAKeyedGifOfTheScrollRange)
{
    // The scene is checked as the encoded bytes the game will read. It is found by its file name
    // among the encoded files.
    const std::vector<GameFile> files = EncodeGameFiles(Data());
    const auto gif
        = std::find_if(files.begin(), files.end(), [](const GameFile &f) { return f.name == kBackgroundFile; });
    ASSERT_NE(gif, files.end());
    MemorySource source(gif->bytes.data(), gif->bytes.size());
    Image image;
    ASSERT_EQ(ReadGif(image, source), 1);
    EXPECT_EQ(image.width, 640u); // 320 on screen plus the scroll range of 320
    EXPECT_EQ(image.height, 200u);
    const SprFrameSpec &frame = Data().firstBank[kBackgroundSprite];
    EXPECT_EQ(frame.width, image.width);
    EXPECT_EQ(frame.height, image.height);
    // The copy skips pixels equal to the key's display pixel: no pixel of the scene may be the
    // key or share its pixel in either 16-bit layout.
    const size_t colours = size_t { 1 } << image.bitsPerPixel;
    ASSERT_LT(frame.keyIndex, colours);
    // 5 bits of red, 6 of green and 5 of blue. White (255, 255, 255) gives 0xF800 | 0x07E0 | 0x1F
    // = 0xFFFF.
    auto pixel565 = [&](size_t i) {
        const uint8_t *c = image.palette + i * 3;
        return (c[0] >> 3) << 11 | (c[1] >> 2) << 5 | c[2] >> 3;
    };
    // 5 bits per channel. White gives 0x7C00 | 0x03E0 | 0x1F = 0x7FFF, so colours that differ only
    // in green's lowest kept bit can match here but not in 565.
    auto pixel555 = [&](size_t i) {
        const uint8_t *c = image.palette + i * 3;
        return (c[0] >> 3) << 10 | (c[1] >> 3) << 5 | c[2] >> 3;
    };
    // Only colours some pixel actually uses are compared, so unused palette entries may share the
    // key's display pixel.
    std::vector<bool> used(colours);
    for (uint32_t i = 0; i < image.width * image.height; ++i)
        used[image.pixels[i]] = true;
    EXPECT_FALSE(used[frame.keyIndex]);
    for (size_t i = 0; i < colours; ++i) {
        if (!used[i])
            continue;
        EXPECT_NE(pixel565(i), pixel565(frame.keyIndex)) << "colour " << i;
        EXPECT_NE(pixel555(i), pixel555(frame.keyIndex)) << "colour " << i;
    }
}

} // namespace
} // namespace tarn::assetgen
