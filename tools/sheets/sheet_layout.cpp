// sheet_layout.cpp -- the row flow of contact sheets and their 3 x 5 glyphs
#include "tools/sheets/sheet_layout.h"

#include <algorithm>

namespace tarn {

namespace {

// Digits 0..9 and the letters A..Z.
// clang-format off
constexpr uint16_t kGlyphs[36] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717,
    025755, 065656, 034443, 065556, 074647, 074644, 034553, 055755, 072227, 011153,
    055655, 044447, 057555, 075555, 025552, 075744, 025573, 075765, 034717, 072222,
    055557, 055552, 055575, 055255, 055222, 071247,
};
// clang-format on

} // namespace

uint16_t SheetGlyph(char c)
{
    if (c >= '0' && c <= '9')
        return kGlyphs[c - '0'];
    if (c >= 'A' && c <= 'Z')
        return kGlyphs[10 + c - 'A'];
    return 0;
}

SheetFlow FlowBoxes(const std::vector<SheetBox> &boxes, int sheetWidth, int gap, int labelHeight, int top)
{
    SheetFlow flow;
    int x = gap, y = top, rowHeight = 0;
    for (const SheetBox &box : boxes) {
        // Wrap before a box that would cross the right edge, unless the row is still empty.
        if (x > gap && x + box.width + gap > sheetWidth) {
            x = gap;
            y += rowHeight + labelHeight + gap;
            rowHeight = 0;
        }
        flow.places.emplace_back(x, y + labelHeight);
        x += box.width + gap;
        rowHeight = std::max(rowHeight, box.height);
    }
    flow.bottom = y + rowHeight + labelHeight;
    return flow;
}

} // namespace tarn
