// bank_sheet.h -- a contact sheet of a loaded bank, drawn by the engine's own frame drawing
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"

#include <cstdint>
#include <vector>

namespace tarn {

// Where each frame goes: the box of frame `number` has its top-left corner at (x, y), its number
// above it.
struct SheetPlace {
    uint32_t number = 0;
    int x = 0;
    int y = 0;
};

struct BankSheetLayout {
    int width = 0;
    int height = 0;
    std::vector<SheetPlace> places;
};

// Lays out every valid frame of `bank` in number order on a sheet at least 640 pixels wide,
// widened for wide frames or for many; false when they do not fit within kMaxSurfaceSide.
bool LayOutBankSheet(const SpriteBank &bank, BankSheetLayout &layout);

// Draws the sheet onto `display`, whose mode must be layout.width x layout.height at 16 bits and
// with which `bank` was loaded: a checkerboard in each frame's box (so skipped cells and blending
// show), the frame by SpriteBank::DrawFrame with `effect`, its number above.
void DrawBankSheet(DisplayState &display, const SpriteBank &bank, const BankSheetLayout &layout, uint8_t effect);

// The two colours of the checkerboard squares (8 x 8 pixels, the top-left one light) behind each
// frame, as 8-bit red, green, blue.
constexpr uint8_t kCheckerLight[3] = { 0xB0, 0xB0, 0xB8 };
constexpr uint8_t kCheckerDark[3] = { 0x60, 0x60, 0x68 };
constexpr int kCheckerSquare = 8;

} // namespace tarn
