// banner_font.h -- the font bank of the rounds: outlined, shaded glyphs in two sizes, and the marks
// of rounds won
#pragma once

#include "formats/spr_writer.h"

#include <vector>

namespace tarn::assetgen {

struct FontBank {
    std::vector<SprFrameSpec> frames; // by sprite number, as game/font_layout.h lays them out
    PaletteSpec palette;
};

FontBank MakeFontBank();

} // namespace tarn::assetgen
