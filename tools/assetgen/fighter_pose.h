// fighter_pose.h -- the fighter's jointed skeleton and its pose for every sprite number
#pragma once

#include "tools/assetgen/geometry.h"

#include <optional>
#include <vector>

namespace tarn::assetgen {

// Every fighter frame has one size, so the body keeps its place whichever frame is drawn and the
// mirrored frames of the second fighter line up the same way. The body's centre line stands at
// kAnchorX: 40 columns behind it for the knock-out fall, 64 in front for the strikes. Mirrored,
// the second fighter's centre is 24 columns further from its frame's left edge than the first
// fighter's, so at the closest the walk allows (left edges 20 apart) the two stand 44 apart:
// clear of each other, within reach of a strike. Standing at x 230, the second fighter's centre
// is at 294, on screen. The feet end on the bottom row, which the game puts on the ground line.
constexpr int kFrameWidth = 105;
constexpr int kFrameHeight = 104;
constexpr int kAnchorX = 40;

// Bone lengths and radii in pixels.
struct Build {
    float thigh = 24, shin = 24, ankleHeight = 5;
    float torso = 30, shoulderDrop = 4, neck = 3, headRadius = 9;
    float upperArm = 18, forearm = 17;
};

// A pose in body coordinates: x forward (the way the fighter faces) from the centre line, y up
// from the ground. Limbs are placed by their ends (hands relative to the shoulder, ankles
// absolute); the knees and elbows follow by two-bone inverse kinematics.
struct Pose {
    Vec2 hip;
    float lean = 0; // torso tilt forward from upright, degrees
    float headTilt = 0; // chin down, degrees
    Vec2 leadHand, rearHand; // relative to the shoulder
    Vec2 leadAnkle, rearAnkle;
    float leadFoot = 0, rearFoot = 0; // toe direction, degrees up from horizontal forward
};

// The solved joints of a pose, in body coordinates.
struct Skeleton {
    Vec2 hip, neck, shoulder, head;
    Vec2 leadElbow, leadHand, rearElbow, rearHand;
    Vec2 leadKnee, leadAnkle, rearKnee, rearAnkle;
    Vec2 leadToe, rearToe, leadHeel, rearHeel;
    float headAngle = 0; // the face's turn below forward: lean plus tilt, degrees
};

Skeleton Solve(const Pose &pose, const Build &build = {});

// The pose drawn as sprite `number`, or nothing for numbers the game never draws.
std::optional<Pose> PoseForSprite(int number);

// Every sprite number the fighters are drawn for, in increasing order.
const std::vector<int> &FighterSpriteNumbers();

} // namespace tarn::assetgen
