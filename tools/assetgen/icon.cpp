// icon.cpp -- the icon drawn per pixel from 4 x 4 samples, so that each size is sharp on its own
#include "tools/assetgen/icon.h"

#include "tools/assetgen/fighter_drawing.h"

#include <algorithm>
#include <cmath>

namespace tarn::assetgen {

namespace {

// A strike: the fighter reaches across the disc.
constexpr int kIconSprite = 31;
constexpr int kSamples = 4;
constexpr float kDiscRadius = 0.47f;
constexpr float kRimWidth = 0.045f;

struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// The fighter's cells that are not clear, as a box in canvas cells.
struct Box {
    int left, top, right, bottom; // right and bottom exclusive
};

Box InkBox(const Canvas &canvas)
{
    Box box { canvas.width, canvas.height, 0, 0 };
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x)
            if (canvas.At(x, y) != kClear) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

// The colour at (u, v) in the unit square: the fighter over the disc over nothing.
Colour Sample(float u, float v, const Canvas &fighter, const Box &box, const PaletteSpec &palette)
{
    // The fighter fills 78% of the square at its longer side, centred, standing a little low.
    const float extent = static_cast<float>(std::max(box.right - box.left, box.bottom - box.top));
    const float cellsPerUnit = extent / 0.78f;
    const float x = box.left + (box.right - box.left) / 2.0f + (u - 0.5f) * cellsPerUnit;
    const float y = box.top + (box.bottom - box.top) / 2.0f + (v - 0.53f) * cellsPerUnit;
    const int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
    if (fighter.Inside(cx, cy) && fighter.At(cx, cy) != kClear) {
        const auto &c = palette.colours[static_cast<size_t>(fighter.At(cx, cy))];
        return { c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1 };
    }
    const float distance = std::hypot(u - 0.5f, v - 0.5f);
    if (distance > kDiscRadius)
        return {};
    if (distance > kDiscRadius - kRimWidth)
        return { 0.93f, 0.76f, 0.32f, 1 }; // a gold rim
    // Dusk over the tarn: lighter towards the horizon at the bottom.
    const float t = std::clamp(v, 0.0f, 1.0f);
    return { 0.10f + 0.25f * t, 0.12f + 0.22f * t, 0.30f + 0.25f * t, 1 };
}

} // namespace

RgbaPicture DrawIcon(int size)
{
    const Canvas fighter = DrawFighter(*PoseForSprite(kIconSprite));
    const Box box = InkBox(fighter);
    const PaletteSpec palette = FighterPalette(FirstFighterColours());
    RgbaPicture picture;
    picture.width = picture.height = static_cast<uint32_t>(size);
    picture.pixels.reserve(static_cast<size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // Colours summed weighted by their cover, then divided by the cover.
            Colour sum;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float u = (px + (sx + 0.5f) / kSamples) / size;
                    const float v = (py + (sy + 0.5f) / kSamples) / size;
                    const Colour c = Sample(u, v, fighter, box, palette);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            const float cover = sum.a / (kSamples * kSamples);
            const auto channel = [&](float total) {
                return static_cast<uint8_t>(sum.a > 0 ? std::lround(std::clamp(total / sum.a, 0.0f, 1.0f) * 255) : 0);
            };
            picture.pixels.insert(picture.pixels.end(),
                { channel(sum.r), channel(sum.g), channel(sum.b), static_cast<uint8_t>(std::lround(cover * 255)) });
        }
    }
    return picture;
}

} // namespace tarn::assetgen
