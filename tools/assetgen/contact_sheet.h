// contact_sheet.h -- every frame of the banks on one picture with its number, for review
#pragma once

#include "formats/indexed_picture.h"
#include "formats/spr_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::assetgen {

// One bank as the sheet shows it: its frames, its palette, and the pictures its picture frames
// name (by file name).
struct SheetBank {
    std::string title;
    const std::vector<SprFrameSpec> *frames = nullptr;
    const PaletteSpec *palette = nullptr;
    std::vector<std::pair<std::string, const IndexedPicture *>> pictures;
};

// A 320 x 200 view as the game composes it: a bank's scene frame drawn at (scrollX, 0), then
// fighter frames at their places.
struct SheetScene {
    const SheetBank *background = nullptr;
    int backgroundFrame = 0;
    int scrollX = 0;
    struct Sprite {
        const SheetBank *bank;
        int frame, x, y;
    };
    std::vector<Sprite> sprites;
};

// The scenes side by side at the top, then the banks one under the other, every present frame
// in a box on a checked backdrop (so the transparent cells and the frame's edges show) under its
// number, as a 24-bit BMP file.
std::vector<uint8_t> MakeContactSheet(const std::vector<SheetBank> &banks, const std::vector<SheetScene> &scenes);

} // namespace tarn::assetgen
