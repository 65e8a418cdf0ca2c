// bench_sprites.h -- the sprites the render benchmarks and the SDL comparison draw
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"
#include "formats/spr_writer.h"

#include <string>
#include <vector>

namespace tarn::bench {

constexpr int kFigureWidth = 64;
constexpr int kFigureHeight = 96;

// A fighter-like figure of kFigureWidth x kFigureHeight cells, about 46 % transparent, in palette
// indexes 1..63: a head, a body with gaps between arms and legs, and a ragged outline.
SprFrameSpec MakeFigure(uint32_t seed);

// 64 colours; index 0 is never used by the figure.
std::vector<std::array<uint8_t, 3>> FigureColours();

// Writes a bank of `frames` with a shaded palette of FigureColours into a temporary folder and
// loads it for `display`; the folder's path in `folder`.
void LoadBenchBank(
    DisplayState &display, SpriteBank &bank, const std::vector<SprFrameSpec> &frames, const std::string &name);

} // namespace tarn::bench
