// raster.h -- a canvas of palette indexes and the outlined, shaded shapes the fighters are made of
#pragma once

#include "tools/assetgen/geometry.h"

#include <vector>

namespace tarn::assetgen {

constexpr int kClear = -1; // a transparent cell

// Palette layout shared by every shaded drawing: index 0 is the outline, then ramps of
// kRampLength shades (darkest first), one per material.
constexpr int kOutline = 0;
constexpr int kRampLength = 5;
constexpr int RampBase(int material) { return 1 + material * kRampLength; }

struct Canvas {
    int width = 0, height = 0;
    std::vector<int> cells; // palette index or kClear, row by row

    Canvas(int width, int height)
        : width(width)
        , height(height)
        , cells(static_cast<size_t>(width) * height, kClear)
    {
    }
    int &At(int x, int y) { return cells[static_cast<size_t>(y) * width + x]; }
    int At(int x, int y) const { return cells[static_cast<size_t>(y) * width + x]; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    // The canvas turned left for right.
    Canvas Mirrored() const;
};

// Which part of a round shape a shape covers, in the shape's own frame (u along `facing`, v up).
enum class Cover {
    Whole,
    HairCap, // the top and the back down to the nape
    Band, // a band round the head just under the hair line
};

// A capsule from `a` to `b` whose radius runs from `ra` to `rb` (a circle when a == b), filled
// with one material's ramp and lit as a rounded solid.
struct Shape {
    Vec2 a, b;
    float ra = 1, rb = 1;
    int material = 0;
    int shadeOffset = 0; // darker (negative) for limbs on the far side
    Cover cover = Cover::Whole;
    float facing = 0; // degrees; orients Cover
    bool outlined = true;
};

// Draws a group of shapes in canvas coordinates (y down): first every shape's one-pixel outline
// ring, then their fills in order, so the parts of one limb join without seams while the group as
// a whole is outlined against what was drawn before it. The light comes from the upper right
// (`lightFromRight` false turns it to the upper left).
void DrawGroup(Canvas &canvas, const std::vector<Shape> &shapes, bool lightFromRight = true);

} // namespace tarn::assetgen
