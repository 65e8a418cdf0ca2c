// raster.cpp -- capsule coverage, rounded-solid lighting and ordered dithering into ramps
#include "tools/assetgen/raster.h"

#include <algorithm>

namespace tarn::assetgen {

namespace {

// A 4 x 4 ordered-dither matrix: thresholds for the fraction between two shades.
// clang-format off
constexpr float kBayer[4][4] = {
    {  0 / 16.f,  8 / 16.f,  2 / 16.f, 10 / 16.f },
    { 12 / 16.f,  4 / 16.f, 14 / 16.f,  6 / 16.f },
    {  3 / 16.f, 11 / 16.f,  1 / 16.f,  9 / 16.f },
    { 15 / 16.f,  7 / 16.f, 13 / 16.f,  5 / 16.f },
};
// clang-format on

struct Hit {
    float distance; // from the axis, in units of the local radius (0 centre, 1 rim)
    Vec2 normal; // from the axis towards the point, unit length or zero
};

// Whether the pixel centre `p` lies within the shape grown by `grow` pixels.
bool Covers(const Shape &s, Vec2 p, float grow, Hit &hit)
{
    const Vec2 axis = s.b - s.a;
    const float lengthSquared = axis.Dot(axis);
    const float t = lengthSquared > 0 ? std::clamp((p - s.a).Dot(axis) / lengthSquared, 0.0f, 1.0f) : 0.0f;
    const Vec2 offset = p - (s.a + axis * t);
    const float radius = s.ra + (s.rb - s.ra) * t + grow;
    const float d = offset.Length();
    if (d > radius)
        return false;
    hit.distance = d / std::max(radius, 0.5f);
    hit.normal = d > 0 ? offset * (1.0f / d) : Vec2 {};
    if (s.cover == Cover::Whole || grow > 0)
        return true;
    // u along the facing, v perpendicular to it and up for a facing of 0 (canvas y grows down)
    const Vec2 facing = Direction(s.facing);
    const Vec2 local = offset * (1.0f / std::max(s.ra, 0.5f));
    const float u = local.Dot(facing);
    const float v = local.x * facing.y - local.y * facing.x;
    if (s.cover == Cover::HairCap)
        return v > 0.36f || (u < -0.45f && v > -0.55f);
    return v > 0.1f && v < 0.36f;
}

// Lambert light on the rounded solid plus a little ambient, 0..1.
float Light(const Hit &hit, bool lightFromRight)
{
    const float nz = std::sqrt(std::max(0.0f, 1.0f - hit.distance * hit.distance));
    const float nx = hit.normal.x * hit.distance, ny = hit.normal.y * hit.distance;
    const float lx = lightFromRight ? 0.45f : -0.45f, ly = -0.55f, lz = 0.70f;
    return std::clamp(0.18f + 0.9f * std::max(0.0f, nx * lx + ny * ly + nz * lz), 0.0f, 1.0f);
}

} // namespace

Canvas Canvas::Mirrored() const
{
    Canvas out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.At(width - 1 - x, y) = At(x, y);
    return out;
}

void DrawGroup(Canvas &canvas, const std::vector<Shape> &shapes, bool lightFromRight)
{
    for (const bool outlinePass : { true, false }) {
        for (const Shape &s : shapes) {
            if (outlinePass && !s.outlined)
                continue;
            const float grow = outlinePass ? 1.0f : 0.0f;
            const float reach = std::max(s.ra, s.rb) + 2;
            const int x0 = std::max(0, static_cast<int>(std::floor(std::min(s.a.x, s.b.x) - reach)));
            const int x1 = std::min(canvas.width - 1, static_cast<int>(std::ceil(std::max(s.a.x, s.b.x) + reach)));
            const int y0 = std::max(0, static_cast<int>(std::floor(std::min(s.a.y, s.b.y) - reach)));
            const int y1 = std::min(canvas.height - 1, static_cast<int>(std::ceil(std::max(s.a.y, s.b.y) + reach)));
            for (int y = y0; y <= y1; ++y) {
                for (int x = x0; x <= x1; ++x) {
                    Hit hit;
                    if (!Covers(s, { x + 0.5f, y + 0.5f }, grow, hit))
                        continue;
                    if (outlinePass) {
                        canvas.At(x, y) = kOutline;
                        continue;
                    }
                    const float level = Light(hit, lightFromRight) * (kRampLength - 1) + s.shadeOffset;
                    const float base = std::floor(level);
                    const int shade = static_cast<int>(base) + (level - base > kBayer[y & 3][x & 3] ? 1 : 0);
                    canvas.At(x, y) = RampBase(s.material) + std::clamp(shade, 0, kRampLength - 1);
                }
            }
        }
    }
}

} // namespace tarn::assetgen
