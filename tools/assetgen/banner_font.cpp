// banner_font.cpp -- 5 x 7 letter patterns, scaled, outlined in black and shaded gold top to bottom
#include "tools/assetgen/banner_font.h"

#include "game/font_layout.h"

#include <array>
#include <string_view>

namespace tarn::assetgen {

namespace {

// Seven rows of five characters each; '#' marks a lit cell.
struct Pattern {
    char c;
    std::array<std::string_view, 7> rows;
};

// clang-format off
constexpr Pattern kPatterns[] = {
    { '0', { ".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###." } },
    { '1', { "..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###." } },
    { '2', { ".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####" } },
    { '3', { "####.", "....#", "....#", ".###.", "....#", "....#", "####." } },
    { '4', { "...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#." } },
    { '5', { "#####", "#....", "####.", "....#", "....#", "#...#", ".###." } },
    { '6', { "..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###." } },
    { '7', { "#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..." } },
    { '8', { ".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###." } },
    { '9', { ".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.." } },
    { 'A', { ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
    { 'B', { "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####." } },
    { 'C', { ".###.", "#...#", "#....", "#....", "#....", "#...#", ".###." } },
    { 'D', { "###..", "#..#.", "#...#", "#...#", "#...#", "#..#.", "###.." } },
    { 'E', { "#####", "#....", "#....", "####.", "#....", "#....", "#####" } },
    { 'F', { "#####", "#....", "#....", "####.", "#....", "#....", "#...." } },
    { 'G', { ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####" } },
    { 'H', { "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#" } },
    { 'I', { ".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###." } },
    { 'J', { "..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.." } },
    { 'K', { "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#" } },
    { 'L', { "#....", "#....", "#....", "#....", "#....", "#....", "#####" } },
    { 'M', { "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#" } },
    { 'N', { "#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#" } },
    { 'O', { ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
    { 'P', { "####.", "#...#", "#...#", "####.", "#....", "#....", "#...." } },
    { 'Q', { ".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#" } },
    { 'R', { "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#" } },
    { 'S', { ".####", "#....", "#....", ".###.", "....#", "....#", "####." } },
    { 'T', { "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.." } },
    { 'U', { "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###." } },
    { 'V', { "#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.." } },
    { 'W', { "#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#." } },
    { 'X', { "#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#" } },
    { 'Y', { "#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.." } },
    { 'Z', { "#####", "....#", "...#.", "..#..", ".#...", "#....", "#####" } },
    { ':', { ".....", "..#..", "..#..", ".....", "..#..", "..#..", "....." } },
    { '!', { "..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.." } },
    { '-', { ".....", ".....", ".....", ".###.", ".....", ".....", "....." } },
    { '.', { ".....", ".....", ".....", ".....", ".....", ".##..", ".##.." } },
    { ',', { ".....", ".....", ".....", ".....", ".##..", "..#..", ".#..." } },
    { '\'', { "..#..", "..#..", ".#...", ".....", ".....", ".....", "....." } },
    // The menus' marks: a value to change, a choice between two keys, a question.
    { '<', { "...#.", "..#..", ".#...", "#....", ".#...", "..#..", "...#." } },
    { '>', { ".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..." } },
    { '/', { "....#", "....#", "...#.", "..#..", ".#...", "#....", "#...." } },
    { '?', { ".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.." } },
};
// clang-format on

// Palette: 0 the outline, 1..kShades the glyph's gold from light (top) to deep (bottom), then the
// marks' red (light, dark) and the empty slot's grey.
constexpr int kShades = 8;
// Mark and slot colours follow the outline and the eight golds, at indexes 9, 10 and 11.
constexpr int kMarkLight = kShades + 1, kMarkDark = kShades + 2, kSlot = kShades + 3;

// Twelve colours in all: index 0 is the near-black outline, 1..8 are the golds, and 9..11 are the
// marks' colours.
PaletteSpec FontPalette()
{
    PaletteSpec palette;
    palette.colours.push_back({ 16, 8, 0 });
    for (int i = 0; i < kShades; ++i) {
        // t runs from 0 to 255 in eight steps. i = 0 gives (255, 248, 150) and i = 7 gives (234,
        // 89, 0), so the gold deepens towards the bottom.
        const int t = i * 255 / (kShades - 1);
        palette.colours.push_back({ static_cast<uint8_t>(255 - t / 12), static_cast<uint8_t>(248 - t * 5 / 8),
            static_cast<uint8_t>(150 - t * 150 / 255) });
    }
    palette.colours.push_back({ 255, 90, 60 });
    palette.colours.push_back({ 170, 20, 20 });
    palette.colours.push_back({ 70, 70, 80 });
    return palette;
}

// The pattern at `scale`, with a one-pixel outline round every lit cell (diagonals included).
SprFrameSpec Glyph(const Pattern &pattern, int scale)
{
    SprFrameSpec frame;
    frame.width = static_cast<uint16_t>(GlyphWidth(scale));
    frame.height = static_cast<uint16_t>(GlyphHeight(scale));
    const int w = frame.width, h = frame.height;
    // The pattern lands one cell in from the top and left, which leaves row 0 and column 0 free
    // for the outline.
    std::vector<bool> lit(static_cast<size_t>(w) * h, false);
    // Each pattern cell becomes a scale x scale block, because y / scale and x / scale pick the
    // cell.
    for (int y = 0; y < kGlyphRows * scale; ++y)
        for (int x = 0; x < kGlyphColumns * scale; ++x)
            lit[static_cast<size_t>(y + 1) * w + x + 1]
                = pattern.rows[static_cast<size_t>(y / scale)][static_cast<size_t>(x / scale)] == '#';
    // Every cell starts transparent, so cells that are neither lit nor outline stay see-through.
    frame.cells.assign(lit.size(), kTransparent);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (lit[static_cast<size_t>(y) * w + x]) {
                // The shade follows the row. At scale 2 there are 14 lit rows: row 1 gives 1 + 0 =
                // 1 and row 14 gives 1 + 13 * 8 / 14 = 8.
                frame.cells[static_cast<size_t>(y) * w + x] = 1 + (y - 1) * kShades / (kGlyphRows * scale);
                continue;
            }
            // An unlit cell becomes outline if any of its eight neighbours is lit. The bounds test
            // skips neighbours beyond the frame.
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (x + dx >= 0 && y + dy >= 0 && x + dx < w && y + dy < h
                        && lit[static_cast<size_t>(y + dy) * w + x + dx])
                        frame.cells[static_cast<size_t>(y) * w + x] = 0;
        }
    }
    return frame;
}

// A round mark: a disc, lit at the upper left, or a grey ring for a round still to win.
SprFrameSpec Mark(bool won)
{
    SprFrameSpec frame;
    frame.width = frame.height = kMarkSize;
    frame.cells.assign(static_cast<size_t>(kMarkSize) * kMarkSize, kTransparent);
    // The centre sits half a cell in for even sizes, so the disc is symmetric.
    const float c = (kMarkSize - 1) / 2.0f;
    for (int y = 0; y < kMarkSize; ++y) {
        for (int x = 0; x < kMarkSize; ++x) {
            const float d2 = (x - c) * (x - c) + (y - c) * (y - c);
            int &cell = frame.cells[static_cast<size_t>(y) * kMarkSize + x];
            // Cells farther than just past the radius stay transparent.
            if (d2 > c * c + 1)
                continue;
            // A band about one cell wide inside the rim is the black outline.
            if (d2 > (c - 1) * (c - 1))
                cell = 0;
            else if (!won)
                cell = kSlot;
            else
                cell = (x - 1) * (x - 1) + (y - 1) * (y - 1) < 10 ? kMarkLight : kMarkDark;
        }
    }
    return frame;
}

} // namespace

FontBank MakeFontBank()
{
    FontBank bank;
    SprFrameSpec absent;
    absent.present = false;
    // Every sprite number starts absent, and numbers that no pattern or mark fills stay that way.
    bank.frames.assign(kFontSpriteCount, absent);
    for (const Pattern &pattern : kPatterns) {
        // A character's offset from kFirstGlyphChar places it at the same position in both size
        // ranges.
        const uint32_t offset = static_cast<uint32_t>(pattern.c) - kFirstGlyphChar;
        bank.frames[kLargeGlyphBase + offset] = Glyph(pattern, kLargeScale);
        bank.frames[kSmallGlyphBase + offset] = Glyph(pattern, kSmallScale);
    }
    // The bank's first record must exist (its offset gives the table's size): the space is a
    // glyph with nothing lit.
    const Pattern space { ' ', { ".....", ".....", ".....", ".....", ".....", ".....", "....." } };
    // An all-dot pattern lights no cell, so the space glyph is fully transparent and has no
    // outline.
    bank.frames[kLargeGlyphBase] = Glyph(space, kLargeScale);
    bank.frames[kSmallGlyphBase] = Glyph(space, kSmallScale);
    bank.frames[kWonMarkSprite] = Mark(true);
    bank.frames[kOpenMarkSprite] = Mark(false);
    bank.palette = FontPalette();
    return bank;
}

} // namespace tarn::assetgen
