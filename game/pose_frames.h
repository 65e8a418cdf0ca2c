// pose_frames.h -- which sprites of a fighter's bank the game draws for each pose, and what a bank lacks
#pragma once

#include "engine/image/sprite_bank.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

// The sprites first..last of one pose, as the match draws them.
struct PoseFrames {
    const char *pose;
    int32_t first;
    int32_t last;
};

// Every sprite the match draws, pose by pose; the scene comes from the first fighter's bank only.
inline constexpr PoseFrames kPoseFrames[] = {
    { "idle", 9, 11 },
    { "walk", 2, 6 },
    { "crouch", 0, 1 },
    { "jump", 12, 17 },
    { "first attack", 29, 33 },
    { "second attack", 25, 28 },
    { "hit by the first attack", 36, 37 },
    { "hit by the second attack", 34, 35 },
    { "knock-out", 45, 50 },
    { "scene", 24, 24 },
};
inline constexpr int32_t kSceneSprite = 24;
// The scene covers the screen at every scroll position: 320 columns plus the 320 of the scroll
// range, and the screen's 200 rows.
inline constexpr uint16_t kSceneWidth = 640;
inline constexpr uint16_t kSceneHeight = 200;

// A sprite the match draws that the bank cannot show as the game needs it.
struct PoseFrameProblem {
    int32_t sprite = 0;
    const char *pose = "";
    std::string problem; // "missing", "is 90 x 104, the other fighter frames 105 x 104", ...
};

// The problems of a loaded bank's pose frames, in sprite order: missing frames, types the game
// does not draw, fighter frames of another size than most of them, a scene of another size than
// 640 x 200 and a scene picture that did not load. `withScene` for the first fighter's bank, whose
// sprite 24 is the scene. Nothing for a bank that did not load at all (its own refusal says why).
std::vector<PoseFrameProblem> FindPoseFrameProblems(const SpriteBank &bank, bool withScene);

// The size most fighter frames of the bank share (the first in sprite order on a tie); 0 x 0 when
// it has none.
void CommonFighterSize(const SpriteBank &bank, uint16_t &width, uint16_t &height);

// "frame 13 (jump): missing".
std::string DescribePoseFrameProblem(const PoseFrameProblem &problem);

// The lines that tell a player about `problems`: a few described one by one, then only how many
// more there are ("and 35 more frames the match draws are missing or unusable"). After the bank
// itself refused a record (`bank.error`), the frames that lack it follow from that one reason, so
// only the first is described.
std::vector<std::string> ReportPoseFrameProblems(const SpriteBank &bank, const std::vector<PoseFrameProblem> &problems);

} // namespace tarn
