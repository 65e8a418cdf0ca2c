// fighter_pose.cpp -- pose table per sprite number and the kinematics that place the joints
#include "tools/assetgen/fighter_pose.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace tarn::assetgen {

namespace {

// The middle joint of a two-bone chain from `root` towards `target`: the chain straightens when
// the target is out of reach. `bend` +1 puts the joint counter-clockwise of the root-target line
// (in front for a knee), -1 clockwise (below for an elbow).
Vec2 MiddleJoint(Vec2 root, Vec2 target, float first, float second, float bend, Vec2 &end)
{
    const Vec2 toTarget = target - root;
    const float reach = std::clamp(toTarget.Length(), std::fabs(first - second) + 0.01f, first + second - 0.01f);
    const Vec2 along = toTarget.Length() > 0 ? toTarget * (1.0f / toTarget.Length()) : Vec2 { 0, -1 };
    const float cosine = (first * first + reach * reach - second * second) / (2 * first * reach);
    const float angle = std::acos(std::clamp(cosine, -1.0f, 1.0f)) * 180.0f / kPi;
    end = root + along * reach;
    return root + Rotate(along, bend * angle) * first;
}

struct Entry {
    int sprite;
    Pose pose;
};

// Shorthand for the table: hip, lean, head tilt, hands, ankles, feet.
constexpr Pose P(float hx, float hy, float lean, float tilt, float lhx, float lhy, float rhx, float rhy, float lax,
    float lay, float rax, float ray, float leadFoot = 0, float rearFoot = 0)
{
    return { { hx, hy }, lean, tilt, { lhx, lhy }, { rhx, rhy }, { lax, lay }, { rax, ray }, leadFoot, rearFoot };
}

// clang-format off
const std::map<int, Pose> &PoseTable()
{
    static const std::map<int, Pose> table {
        //        hip          lean  tilt  lead hand    rear hand    lead ankle   rear ankle   feet
        // crouch: halfway down, then low behind the guard
        {  0, P( -5, 37,       12,   4,     8,   1,     6,  -3,      4,   5,    -17,   5) },
        {  1, P( -8, 32,       16,   6,     8,   0,     6,  -3,      2,   5,    -20,   5) },
        // walk: one stride to the other and back (the game plays 2..6..2)
        {  2, P( -1, 46,        7,   0,     9,   2,     6,  -3,      7,   5,    -15,   5) },
        {  3, P( -1, 47,        7,   0,     9,   1,     6,  -3,      2,   5,     -9,   8,    0, -15) },
        {  4, P( -1, 48,        7,   0,     9,   1,     6,  -3,     -4,   5,     -1,  10,    0, -10) },
        {  5, P( -1, 47,        7,   0,     9,   1,     6,  -3,    -10,   5,      4,   8,    0,  -5) },
        {  6, P( -1, 46,        7,   0,     9,   2,     6,  -3,    -15,   5,      7,   5) },
        // idle: breathing in the guard
        {  9, P( -1, 47.5f,     6,   0,     9,   3,     6,  -3,      7,   5,    -15,   5) },
        { 10, P( -1, 46.5f,     6,   1,     9,   2,     6,  -4,      7,   5,    -15,   5) },
        { 11, P( -1, 45.5f,     7,   2,     9,   1,     6,  -3,      7,   5,    -15,   5) },
        // jump: crouch, spring, tuck, top, open, reach for the ground (then the crouch again)
        { 12, P( -2, 37,       12,   4,     9,  -8,    -2, -10,      7,   5,    -14,   5) },
        { 13, P(  0, 49,        2,  -4,    12,  20,     2,  22,      6,  10,     -8,   8,  -45, -50) },
        { 14, P(  0, 50,       12,   4,    13,   8,     8,   4,     14,  32,      2,  27,  -20, -25) },
        { 15, P(  0, 50,       18,   8,    13,   4,     8,   0,     13,  37,      1,  31,  -15, -20) },
        { 16, P(  0, 50,       10,   4,    14,   8,     7,   4,     12,  26,     -6,  22,  -25, -30) },
        { 17, P(  0, 49,        4,   0,    16,  12,    -6,   8,      9,  10,    -10,  12,  -30, -35) },
        // second attack, a side kick: chamber, full extension (the strike), retract, recover
        { 25, P( -3, 48,       -4,   0,    11,   6,     6,   2,     12,  34,     -9,   5,  -10,   0) },
        { 26, P(  1, 50,      -16,  -4,    11,   2,     4,  -2,     46,  54,     -7,   5,   10,   0) },
        { 27, P( -3, 48,       -6,   0,    11,   5,     6,   1,     14,  30,     -9,   5,  -10,   0) },
        { 28, P( -1, 47,        4,   0,    11,   6,     6,   2,      9,   9,    -15,   5,  -10,   0) },
        // first attack, a lunging punch: wind up, drive, full extension (the strike), back, recover
        { 29, P( -3, 46,        2,   0,     7,   3,     6,   2,      7,   5,    -16,   5) },
        { 30, P(  3, 46,        9,   0,    22,   5,     6,   0,     12,   5,    -13,   5) },
        { 31, P(  8, 45,       14,   0,    40,   4,     5,  -2,     19,   5,    -10,   5) },
        { 32, P(  4, 46,       10,   0,    20,   6,     6,   0,     13,   5,    -13,   5) },
        { 33, P(  0, 46.5f,     7,   0,    11,   3,     6,  -3,      9,   5,    -15,   5) },
        // hit reactions: doubled over by a kick, recovering; head snapped back by a punch, recovering
        { 34, P( -4, 44,       36,  14,     7, -15,     3, -17,      7,   5,    -17,   5) },
        { 35, P( -2, 46,       18,   6,     8,  -4,     5,  -2,      7,   5,    -16,   5) },
        { 36, P( -3, 47,      -18, -22,     2, -14,    -8, -10,      7,   5,    -17,   5) },
        { 37, P( -2, 47,       -6,  -6,     8,   0,     6,  -3,      7,   5,    -16,   5) },
        // knock-out: stagger, knees give, falling back, nearly flat, landing, lying still
        { 45, P( -2, 46,      -22, -20,     2, -20,    -6, -18,      8,   5,    -16,   5) },
        { 46, P(  0, 35,      -32, -14,    -2, -22,    -9, -18,     12,   5,    -11,   5) },
        { 47, P(  8, 26,      -55, -10,    -8, -18,   -14, -12,     24,   6,     14,   5,   10,   0) },
        { 48, P( 13, 16,      -76,  -6,   -14, -10,   -16,  -4,     40,  14,     34,   9,   20,  10) },
        { 49, P( 13, 11,      -88,  -4,    10,   2,     4,   6,     42,  13,     40,   8,   30,  10) },
        { 50, P( 13,  9,      -90,   0,    14,  -3,     6,  -2,     44,   6,     41,   5,   80,  70) },
    };
    return table;
}
// clang-format on

} // namespace

Skeleton Solve(const Pose &pose, const Build &build)
{
    Skeleton s;
    s.hip = pose.hip;
    // Angles here are degrees counter-clockwise from +x; upright is 90, leaning forward lowers it.
    const Vec2 up = Direction(90 - pose.lean);
    s.neck = s.hip + up * build.torso;
    s.shoulder = s.hip + up * (build.torso - build.shoulderDrop);
    s.headAngle = pose.lean + pose.headTilt;
    s.head = s.neck + Direction(90 - pose.lean - pose.headTilt) * (build.neck + build.headRadius);

    s.leadElbow = MiddleJoint(s.shoulder, s.shoulder + pose.leadHand, build.upperArm, build.forearm, -1, s.leadHand);
    s.rearElbow = MiddleJoint(s.shoulder, s.shoulder + pose.rearHand, build.upperArm, build.forearm, -1, s.rearHand);
    s.leadKnee = MiddleJoint(s.hip, pose.leadAnkle, build.thigh, build.shin, 1, s.leadAnkle);
    s.rearKnee = MiddleJoint(s.hip, pose.rearAnkle, build.thigh, build.shin, 1, s.rearAnkle);

    // The foot: heel a little behind and below the ankle, toes along the foot's direction.
    auto foot = [&](Vec2 ankle, float angle, Vec2 &heel, Vec2 &toe) {
        const Vec2 along = Direction(angle), down = Direction(angle - 90);
        heel = ankle + along * -2.0f + down * 2.5f;
        toe = ankle + along * 8.0f + down * 2.5f;
    };
    foot(s.leadAnkle, pose.leadFoot, s.leadHeel, s.leadToe);
    foot(s.rearAnkle, pose.rearFoot, s.rearHeel, s.rearToe);
    return s;
}

std::optional<Pose> PoseForSprite(int number)
{
    const auto &table = PoseTable();
    const auto found = table.find(number);
    if (found == table.end())
        return std::nullopt;
    return found->second;
}

const std::vector<int> &FighterSpriteNumbers()
{
    static const std::vector<int> numbers = [] {
        std::vector<int> out;
        for (const auto &[number, pose] : PoseTable())
            out.push_back(number);
        return out;
    }();
    return numbers;
}

} // namespace tarn::assetgen
