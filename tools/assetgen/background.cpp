// background.cpp -- layered scene painted with dithered colour ramps
#include "tools/assetgen/background.h"

#include "tools/assetgen/fighter_pose.h"
#include "tools/assetgen/geometry.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace tarn::assetgen {

// The build stops here if the fighters' frame height and the literal 80 + 104 in kGroundLine stop
// agreeing, because the arena's edge would then no longer sit under the fighters' feet.
static_assert(kGroundLine == 80 + kFrameHeight, "the arena's edge must meet the fighters' feet");

namespace {

using Rgb = std::array<uint8_t, 3>;

// Ordered-dither thresholds: each value 0..15 appears once in the 4 x 4 cell, so a fraction of f
// sixteenths steps up on about f of every 16 pixels.
constexpr float kBayer[4][4] = { { 0, 8, 2, 10 }, { 12, 4, 14, 6 }, { 3, 11, 1, 9 }, { 15, 7, 13, 5 } };

// A run of palette entries blended between key colours; Pick dithers a value 0..1 onto it.
class Ramp {
public:
    // Appends `count` colours to the picture's palette and remembers where they start, so a ramp's
    // entries are fixed by the order ramps are built in. `keys` must hold at least two colours.
    // The total palette must stay within 256 entries to fit the uint8_t that Pick returns.
    Ramp(IndexedPicture &picture, int count, std::initializer_list<Rgb> keys)
        : first(static_cast<int>(picture.palette.size()))
        , count(count)
    {
        const std::vector<Rgb> k(keys);
        for (int i = 0; i < count; ++i) {
            // Maps entry i onto the key list. For 28 entries over 4 keys, i = 27 gives t = 3, a is
            // clamped to 2 and f = 1, so the last entry is exactly the last key.
            const float t = count > 1 ? static_cast<float>(i) / (count - 1) * (k.size() - 1) : 0;
            // The clamp keeps a + 1 inside the key list at the final entry, where t equals the
            // last key's index.
            const size_t a = std::min(static_cast<size_t>(t), k.size() - 2);
            const float f = t - a;
            Rgb c;
            for (size_t ch = 0; ch < 3; ++ch)
                c[ch] = static_cast<uint8_t>(std::lround(k[a][ch] + (k[a + 1][ch] - k[a][ch]) * f));
            picture.palette.push_back(c);
        }
    }
    uint8_t Pick(float value, int x, int y) const
    {
        // With count 8, a value of 0.5 gives level 3.5: entry 3 plus a half step, so the pixels
        // whose threshold is 0..7 (8 > t + 0.5) take entry 4 and the other half stay on 3.
        const float level = std::clamp(value, 0.0f, 1.0f) * (count - 1);
        const float base = std::floor(level);
        const int step = (level - base) * 16 > kBayer[y & 3][x & 3] + 0.5f ? 1 : 0;
        // The min caps the result at the ramp's last entry.
        return static_cast<uint8_t>(first + std::min(count - 1, static_cast<int>(base) + step));
    }

private:
    int first, count;
};

// Smooth value noise in 0..1 over a lattice of `scale` pixels, repeating every 640 pixels so the
// scene has no seam if it is ever tiled.
float Noise(float x, float y, float scale, uint32_t seed)
{
    // Lattice coordinates: ix and iy name the cell, and tx and ty give the position inside it.
    const float fx = x / scale, fy = y / scale;
    const int ix = static_cast<int>(std::floor(fx)), iy = static_cast<int>(std::floor(fy));
    // Lattice cells before the pattern wraps: kSceneWidth / scale truncated, at least 1. For
    // example, scale 4 gives 160 cells.
    const int period = std::max(1, static_cast<int>(kSceneWidth / scale));
    // The double modulo keeps negative columns in 0..period-1. For example, MountainTop(x - 2)
    // asks for column -2 at x = 0.
    auto corner = [&](int cx, int cy) { return Hash01(((cx % period) + period) % period, cy, seed); };
    const float tx = fx - ix, ty = fy - iy;
    // Smoothstep 3t² - 2t³ flattens the blend at lattice points, so cell borders leave no creases.
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    const float top = corner(ix, iy) + (corner(ix + 1, iy) - corner(ix, iy)) * sx;
    const float bottom = corner(ix, iy + 1) + (corner(ix + 1, iy + 1) - corner(ix, iy + 1)) * sx;
    return top + (bottom - top) * sy;
}

float Fractal(float x, float y, float scale, uint32_t seed)
{
    // Three octaves, each at half the previous scale with the next seed. The weights sum to 1, so
    // the result stays in 0..1.
    return 0.55f * Noise(x, y, scale, seed) + 0.3f * Noise(x, y, scale / 2, seed + 1)
        + 0.15f * Noise(x, y, scale / 4, seed + 2);
}

// Layer outlines: the top row of each band at column x.
float MountainTop(int x) { return 104 - 26 * Fractal(static_cast<float>(x), 0, 90, 11); }
// Since Fractal stays in 0..1, hill tops fall on rows 132..142 and mountain tops on rows 78..104.
float HillTop(int x) { return 142 - 10 * Fractal(static_cast<float>(x), 0, 60, 23); }
// Pines: a jagged row of triangles along the near shore.
float TreeTop(int x)
{
    // Pines stand every 9 columns; x / spacing picks a tree and its centre column. For example, x
    // = 13 is tree 1, centred at 13.5.
    const int spacing = 9;
    const int tree = x / spacing;
    const float centre = tree * spacing + spacing / 2.0f;
    // Each tree is 14..24 rows tall, fixed per tree by hashing its number.
    const float height = 14 + 10 * Hash01(tree, 5, 31);
    // The outline drops 2.4 rows per column away from the centre, so a column 4.5 from the centre
    // lies 10.8 rows below the peak.
    return 162 - height + std::fabs(x - centre) * 2.4f;
}

constexpr int kWaterTop = 132;
// Grass starts at row 162, the same row the pines' bases rest on.
constexpr int kArenaTop = 162;

// Where the castle stands: its keep and towers as rectangles (left, top, right), battlements on top.
struct Tower {
    // `right` is exclusive, and `top` is the first row of the battlements.
    int left, top, right;
};
// clang-format off
constexpr Tower kCastle[] = {
    { 178, 84, 192 }, { 190, 96, 236 }, { 206, 72, 222 }, { 234, 88, 246 }, { 244, 100, 276 }, { 270, 90, 280 },
};
// clang-format on
constexpr int kCastleBase = 118;

// Reports whether (x, y) falls on a tower or the castle's rock. The first listed tower containing
// the point wins. `window` and `light` are written only when it returns true.
bool InCastle(int x, int y, bool &window, float &light)
{
    for (const Tower &t : kCastle) {
        if (x < t.left || x >= t.right || y >= kCastleBase)
            continue;
        // Within the top 3 rows, every other 3-column block is cut away: columns 0..2 stay, 3..5
        // are gaps, and so on.
        const bool crenel = y < t.top + 3 && ((x - t.left) / 3) % 2 == 1;
        if (y < t.top || crenel)
            continue;
        // Windows sit on rows 5..7 of each 10-row band, in column 3 of each 6. They stay out of
        // the 4 rows above the base and are kept only where the hash is not a multiple of 3.
        window = (y - t.top) % 10 >= 5 && (y - t.top) % 10 < 8 && (x - t.left) % 6 == 3 && y < kCastleBase - 4
            && Hash(x, y, 77) % 3 != 0;
        // Shading: the first three columns are lit (0.9), the last three are shaded (0.2), and the
        // rest are mid-toned.
        light = x - t.left < 3 ? 0.9f : (t.right - x <= 3 ? 0.2f : 0.55f);
        return true;
    }
    // the rock the castle stands on
    const float rock = kCastleBase - 2 + std::fabs(x - 228.0f) * 0.35f;
    if (y >= rock && y < kWaterTop && x > 150 && x < 310) {
        // Light stays in 0.3..0.7.
        light = 0.3f + 0.4f * Fractal(static_cast<float>(x), static_cast<float>(y), 8, 91);
        window = false;
        return true;
    }
    return false;
}

} // namespace

IndexedPicture DrawBackground()
{
    IndexedPicture scene;
    scene.width = kSceneWidth;
    scene.height = kSceneHeight;
    // Every pixel starts on entry 0. Each branch of the loop below overwrites it with a ramp
    // entry, and ramp entries are all 1 or more.
    scene.pixels.assign(static_cast<size_t>(kSceneWidth) * kSceneHeight, 0);
    // Pushed before any ramp, so the colour key keeps index 0.
    scene.palette.push_back({ 255, 0, 255 }); // kSceneKeyIndex

    // The ramps take palette entries 1..120 in this order, giving 121 entries with the key.
    const Ramp sky(scene, 28, { { 34, 52, 112 }, { 92, 104, 168 }, { 214, 140, 136 }, { 252, 206, 150 } });
    const Ramp cloud(scene, 8, { { 150, 110, 150 }, { 236, 170, 160 }, { 255, 236, 210 } });
    const Ramp sun(scene, 4, { { 255, 226, 170 }, { 255, 250, 226 } });
    const Ramp mountain(scene, 10, { { 64, 58, 108 }, { 120, 98, 150 }, { 178, 138, 168 } });
    const Ramp castle(scene, 8, { { 36, 34, 62 }, { 84, 76, 112 }, { 150, 120, 140 } });
    const Ramp window(scene, 2, { { 255, 200, 90 }, { 255, 236, 160 } });
    const Ramp hill(scene, 8, { { 40, 62, 70 }, { 72, 100, 92 } });
    const Ramp water(scene, 14, { { 30, 44, 86 }, { 96, 98, 150 }, { 226, 170, 160 } });
    const Ramp pine(scene, 6, { { 14, 30, 30 }, { 36, 66, 52 } });
    const Ramp grass(scene, 10, { { 44, 76, 40 }, { 96, 128, 58 }, { 150, 160, 80 } });
    const Ramp paving(scene, 12, { { 104, 84, 70 }, { 170, 146, 116 }, { 214, 196, 160 } });
    const Ramp wall(scene, 10, { { 34, 28, 30 }, { 82, 70, 68 }, { 130, 114, 104 } });

    // The sun stands in the scene's right half, so it shows only once the view has scrolled.
    const float sunX = 470, sunY = 58, sunRadius = 17;
    // Bands are tested from nearest to farthest and the first match wins, so nearer layers hide
    // the ones behind them.
    for (int y = 0; y < kSceneHeight; ++y) {
        for (int x = 0; x < kSceneWidth; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            uint8_t &out = scene.pixels[static_cast<size_t>(y) * kSceneWidth + x];
            bool lit = false;
            float light = 0;
            if (y >= kGroundLine) {
                // the arena's front wall: courses of cut stone under a bright lip
                const int course = (y - kGroundLine - 2) / 5;
                const int joint = (x + (course & 1) * 11) % 22;
                // The stone darkens by 0.03 per row down the wall.
                float v = 0.55f + 0.25f * Fractal(fx, fy, 6, 61) - 0.03f * (y - kGroundLine);
                if (y < kGroundLine + 2)
                    v = y == kGroundLine ? 1.0f : 0.8f;
                else if ((y - kGroundLine - 2) % 5 == 4 || joint == 0)
                    v = 0.08f;
                out = wall.Pick(v, x, y);
            } else if (y >= kArenaTop + 6) {
                // paving seen at a slant: its joints run towards a vanishing point high above the castle
                const float depth = (fy - kArenaTop) / (kGroundLine - kArenaTop);
                // Distances from column 320 are stretched by up to 1 / 0.45 at the far rows, so
                // the joints close in towards the centre.
                const float across = (fx - 320) / (0.45f + 0.55f * depth);
                // Taking the square root makes the rows taller towards the front. A row joint
                // falls where sqrt(depth) * 5 lies within 0.09 of a whole number.
                const int row = static_cast<int>(std::sqrt(depth) * 5.0f);
                // Vertical joints fall every 32 stretched units, with odd rows offset by 16.
                const bool joint = std::fmod(std::fabs(across + (row & 1) * 16), 32.0f) < 1.4f
                    || std::fabs(std::sqrt(depth) * 5.0f - row) < 0.09f;
                float v = 0.35f + 0.45f * depth + 0.2f * Fractal(fx, fy, 5, 71);
                // Joints are drawn 0.35 darker than the stone.
                out = paving.Pick(joint ? v - 0.35f : v, x, y);
            } else if (y >= kArenaTop) {
                // Scaling y by 3 squeezes the noise into horizontal streaks.
                out = grass.Pick(0.35f + 0.5f * Fractal(fx, fy * 3, 4, 81), x, y);
            } else if (fy >= TreeTop(x) && y >= 140) {
                // Trees taller than 22 rows are cut off at row 140. The foliage darkens by up to
                // 0.3 towards row 162.
                out = pine.Pick(0.3f + 0.5f * Fractal(fx, fy, 3, 41) - 0.3f * (fy - 140) / 22, x, y);
            } else if (y >= kWaterTop && !InCastle(x, y, lit, light)) {
                // the tarn mirrors the sky in broken horizontal ripples
                const float mirror = (2.0f * kWaterTop - fy) / kWaterTop;
                // Scaling y by 6 makes short horizontal ripples that shift the reflection by up to
                // ±0.09.
                const float ripple = 0.18f * (Noise(fx, fy * 6, 14, 51) - 0.5f);
                // The mirror value is 1 at row 132 and about 0.78 at row 161, so the water darkens
                // away from the shore.
                float v = 0.15f + 0.75f * std::clamp(mirror + ripple, 0.0f, 1.0f);
                // Sun glitter: a column 10 pixels either side of x 470 at the water's top,
                // narrowing by 0.2 per row. Hashing x / 3 breaks it into dashes 3 pixels wide.
                if (std::fabs(fx - sunX) < 10 - (fy - kWaterTop) * 0.2f && Hash(x / 3, y, 9) % 3 == 0)
                    v = 1.0f;
                out = water.Pick(v, x, y);
            } else if (fy >= HillTop(x)) {
                out = hill.Pick(0.2f + 0.7f * Fractal(fx, fy, 10, 21) - 0.02f * (fy - HillTop(x)), x, y);
            } else if (InCastle(x, y, lit, light)) {
                // Lit windows dither between their two warm colours by a per-pixel hash.
                out = lit ? window.Pick(Hash01(x, y, 3), x, y) : castle.Pick(light, x, y);
            } else if (fy >= MountainTop(x)) {
                // lit on the slopes facing the low sun on the right
                const float slope = MountainTop(x + 2) - MountainTop(x - 2);
                out = mountain.Pick(0.45f + slope * 0.12f + 0.25f * Fractal(fx, fy, 14, 13) - (fy - 100) * 0.01f, x, y);
            } else {
                const float d = Vec2 { fx - sunX, fy - sunY }.Length();
                // Scaling y by 3.2 stretches the clouds sideways. The added 0.004 per row below
                // row 40 thickens them lower down.
                const float clouds = Fractal(fx, fy * 3.2f, 70, 7) - 0.5f + 0.004f * (fy - 40);
                // The sun disc goes from 1 at its centre to 0 at its rim.
                if (d < sunRadius)
                    out = sun.Pick(1 - d / sunRadius, x, y);
                else if (clouds > 0.06f && y > 18 && y < 90)
                    out = cloud.Pick(0.3f + (clouds - 0.06f) * 3 + 0.3f * (1 - fy / 90), x, y);
                else
                    out = sky.Pick(fy / 120 + 0.25f * std::max(0.0f, 1 - d / 160), x, y);
            }
        }
    }
    return scene;
}

} // namespace tarn::assetgen
