// sheet_layout.h -- what contact sheets share: boxes flowed into rows and a small label font
#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace tarn {

// Height of a label drawn at scale 2 (5 rows of 2 pixels), with space round it.
constexpr int kSheetLabelHeight = 14;
// Distance between two characters of a label at scale 2.
constexpr int kSheetLabelAdvance = 8;

struct SheetBox {
    int width = 0;
    int height = 0;
};

// Where FlowBoxes put each box: its top-left corner (below its label), and the bottom edge of the
// last row.
struct SheetFlow {
    std::vector<std::pair<int, int>> places;
    int bottom = 0;
};

// Lays the boxes out left to right in rows no wider than `sheetWidth`, `gap` pixels apart and
// from the left edge, each under a label strip of `labelHeight`; the first row's labels start at
// `top`. A box wider than the sheet gets a row of its own.
SheetFlow FlowBoxes(const std::vector<SheetBox> &boxes, int sheetWidth, int gap, int labelHeight, int top);

// The 3 x 5 bitmap of a digit or upper-case letter, one row per 3 bits with the top row in the
// highest bits; 0 (blank) for any other character.
uint16_t SheetGlyph(char c);

// Calls `plot(x, y)` for every ink pixel of `text` with its top-left corner at (x, y), each glyph
// pixel drawn as a `scale` x `scale` square, characters 4 x scale apart.
template <typename Plot> void DrawSheetLabel(int x, int y, std::string_view text, int scale, Plot plot)
{
    for (char c : text) {
        const uint16_t glyph = SheetGlyph(c);
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (glyph >> ((4 - row) * 3 + (2 - col)) & 1)
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            plot(x + col * scale + dx, y + row * scale + dy);
        x += 4 * scale;
    }
}

} // namespace tarn
