// palette_mapping.h -- a picture's pixels as indexes of a bank's palette, matched by their colours
#pragma once

#include "tools/sprtool/source_picture.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tarn {

// How a picture's pixels become the cells of a frame drawn with `palette`.
struct PaletteMapping {
    const std::vector<std::array<uint8_t, 3>> *palette = nullptr;
    uint32_t paletteNumber = 0; // for the reason
    int transparent = -1; // the picture's index whose pixels become transparent cells; -1 none
    bool nearest = false; // a colour not in the palette takes the nearest one instead of refusing
};

// Fills `cells` (kTransparent for transparent pixels: the `transparent` index, and colours of
// alpha 0) with palette indexes: a picture index whose colour equals the palette entry of the same
// number keeps it, any other colour takes the first entry equal to it, and, with `nearest`, a
// colour equal to none takes the nearest (squared distance in red, green and blue), adding its
// pixels to `moved`. False with a reason naming the colour and the first pixel that has it when a
// colour is in none of the entries and `nearest` is not set.
bool MapToPalette(const SourcePicture &picture, const PaletteMapping &mapping, std::vector<int> &cells, size_t &moved,
    std::string &reason);

} // namespace tarn
