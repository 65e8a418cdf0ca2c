// fighter_drawing.cpp -- limbs, torso and head as capsule groups, far side first
#include "tools/assetgen/fighter_drawing.h"

#include <algorithm>

namespace tarn::assetgen {

namespace {

constexpr Build kBuild;

// Body coordinates (x forward from the centre line, y up from the ground) to canvas pixels.
Vec2 ToCanvas(Vec2 p) { return { kAnchorX + p.x, kFrameHeight - p.y }; }

Shape Part(Vec2 a, Vec2 b, float ra, float rb, int material, int shadeOffset = 0)
{
    Shape s;
    s.a = ToCanvas(a);
    s.b = ToCanvas(b);
    s.ra = ra;
    s.rb = rb;
    s.material = material;
    s.shadeOffset = shadeOffset;
    return s;
}

std::vector<Shape> Arm(Vec2 shoulder, Vec2 elbow, Vec2 hand, int shade)
{
    return { Part(shoulder, elbow, 4.6f, 3.8f, kSkin, shade), Part(elbow, hand, 3.8f, 3.4f, kSkin, shade),
        Part(hand, hand, 4.6f, 4.6f, kGloves, shade) };
}

std::vector<Shape> Leg(Vec2 hip, Vec2 knee, Vec2 ankle, Vec2 heel, Vec2 toe, int shade)
{
    return { Part(hip, knee, 6.4f, 5.2f, kTrousers, shade), Part(knee, ankle, 5.0f, 3.8f, kTrousers, shade),
        Part(heel, toe, 2.8f, 2.4f, kBoots, shade),
        Part(ankle, ankle + (heel - ankle) * 0.4f, 3.6f, 3.0f, kBoots, shade) };
}

std::vector<Shape> Torso(const Skeleton &s)
{
    const Vec2 up = (s.neck - s.hip) * (1.0f / (s.neck - s.hip).Length());
    return {
        Part(s.hip, s.shoulder, 8.6f, 10.2f, kTop),
        Part(s.hip, s.hip + up * 3.0f, 8.6f, 8.7f, kTrousers),
        Part(s.hip + up * 4.5f, s.hip + up * 7.5f, 9.4f, 9.5f, kBelt),
        Part(s.shoulder, s.neck + up * 2.0f, 4.0f, 3.6f, kSkin),
    };
}

std::vector<Shape> Head(const Skeleton &s)
{
    const Vec2 facing = Direction(-s.headAngle);
    const Vec2 back = facing * -1.0f;
    const Vec2 upHead = Rotate(facing, 90);
    std::vector<Shape> shapes {
        // the knot of hair and the headband's tails, behind the head
        Part(s.head + back * 7.0f + upHead * 4.0f, s.head + back * 11.0f + upHead * 1.0f, 3.2f, 2.2f, kHair),
        Part(s.head + back * 8.0f + upHead * 2.0f, s.head + back * 15.0f - upHead * 4.0f, 1.6f, 1.2f, kBand),
        Part(s.head + back * 8.0f + upHead * 2.0f, s.head + back * 13.0f - upHead * 7.0f, 1.5f, 1.1f, kBand),
        Part(s.head, s.head, kBuild.headRadius, kBuild.headRadius, kSkin),
        // the jaw, so the face reads in profile
        Part(s.head + facing * 7.0f - upHead * 2.0f, s.head + facing * 7.5f - upHead * 4.5f, 2.2f, 2.0f, kSkin),
    };
    Shape hair = Part(s.head, s.head, kBuild.headRadius, kBuild.headRadius, kHair);
    hair.cover = Cover::HairCap;
    hair.outlined = false;
    // the canvas's y runs down, so the same turn is clockwise there
    hair.facing = s.headAngle;
    Shape band = hair;
    band.cover = Cover::Band;
    band.material = kBand;
    shapes.push_back(hair);
    shapes.push_back(band);
    return shapes;
}

// The eye and the mouth as outline pixels on the face.
void DrawFace(Canvas &canvas, const Skeleton &s)
{
    const Vec2 facing = Direction(-s.headAngle);
    const Vec2 upHead = Rotate(facing, 90);
    // under the headband, which stands in for the brow
    const Vec2 eye = ToCanvas(s.head + facing * 5.0f - upHead * 1.5f);
    const Vec2 mouth = ToCanvas(s.head + facing * 6.5f - upHead * 5.5f);
    for (const Vec2 p : { eye, eye + Vec2 { 0, 1 }, mouth }) {
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        if (canvas.Inside(x, y) && canvas.At(x, y) != kClear)
            canvas.At(x, y) = kOutline;
    }
}

std::array<uint8_t, 3> Scale(std::array<uint8_t, 3> c, float f, float towardsWhite = 0)
{
    std::array<uint8_t, 3> out;
    for (size_t i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(std::clamp(c[i] * f + (255 - c[i] * f) * towardsWhite, 0.0f, 255.0f));
    return out;
}

} // namespace

// clang-format off
const ColourScheme &FirstFighterColours()
{
    // red jacket, dark trousers, black hair, white headband
    static const ColourScheme scheme { {
        { 226, 170, 122 }, { 196, 36, 30 }, { 52, 56, 78 }, { 150, 64, 34 },
        { 70, 48, 36 }, { 40, 32, 30 }, { 24, 24, 24 }, { 236, 232, 220 } } };
    return scheme;
}

const ColourScheme &SecondFighterColours()
{
    // blue jacket, sand trousers, fair hair, red headband
    static const ColourScheme scheme { {
        { 176, 118, 78 }, { 36, 96, 200 }, { 196, 176, 128 }, { 40, 132, 72 },
        { 44, 44, 56 }, { 226, 190, 96 }, { 120, 24, 28 }, { 214, 40, 48 } } };
    return scheme;
}
// clang-format on

PaletteSpec FighterPalette(const ColourScheme &scheme)
{
    PaletteSpec palette;
    palette.shaded = true;
    palette.colours.push_back({ 22, 16, 26 });
    for (const auto &base : scheme.base) {
        for (const float f : { 0.40f, 0.58f, 0.76f, 0.92f })
            palette.colours.push_back(Scale(base, f));
        palette.colours.push_back(Scale(base, 1.0f, 0.3f));
    }
    return palette;
}

Canvas DrawFighter(const Pose &pose)
{
    const Skeleton s = Solve(pose, kBuild);
    Canvas canvas(kFrameWidth, kFrameHeight);
    DrawGroup(canvas, Arm(s.shoulder, s.rearElbow, s.rearHand, -1));
    DrawGroup(canvas, Leg(s.hip, s.rearKnee, s.rearAnkle, s.rearHeel, s.rearToe, -1));
    DrawGroup(canvas, Torso(s));
    DrawGroup(canvas, Leg(s.hip, s.leadKnee, s.leadAnkle, s.leadHeel, s.leadToe, 0));
    DrawGroup(canvas, Head(s));
    DrawFace(canvas, s);
    DrawGroup(canvas, Arm(s.shoulder, s.leadElbow, s.leadHand, 0));
    return canvas;
}

} // namespace tarn::assetgen
