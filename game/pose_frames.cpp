// pose_frames.cpp -- finding the pose frames a bank lacks, or has in a shape the game cannot use
#include "game/pose_frames.h"

#include <algorithm>
#include <map>
#include <utility>

namespace tarn {

namespace {

std::string Size(uint16_t width, uint16_t height) { return std::to_string(width) + " x " + std::to_string(height); }

// Why a present frame cannot stand for `sprite`, or empty when it can.
std::string FrameProblem(
    const SpriteBank &bank, const SpriteFrame &frame, int32_t sprite, uint16_t width, uint16_t height)
{
    const bool scene = sprite == kSceneSprite;
    // Run-length frames are drawn for every sprite; a picture frame counts as drawn only for the
    // scene.
    const bool drawn = frame.type == FRAME_RUN_LENGTH_INDEXED || frame.type == FRAME_RUN_LENGTH_OPAQUE_ONLY
        || (scene && frame.type == FRAME_PICTURE);
    if (!drawn && frame.type == FRAME_PICTURE)
        return "is a picture frame, which never collides: strikes would pass through it";
    if (!drawn)
        return "has type " + std::to_string(frame.type) + ", which the game does not draw (use 5 or 21)";
    // The scene must be exactly 640 x 200, whatever size the fighter frames share.
    if (scene && (frame.width != kSceneWidth || frame.height != kSceneHeight))
        return "is " + Size(frame.width, frame.height) + ", not " + Size(kSceneWidth, kSceneHeight)
            + " (the screen plus the scroll range)";
    // Fighter frames are compared with the size most of them share, so a single odd frame is the
    // one named, not all the rest.
    if (!scene && (frame.width != width || frame.height != height))
        return "is " + Size(frame.width, frame.height) + ", the other fighter frames " + Size(width, height)
            + ": frames are placed by their top-left corner, so the fighter would jump";
    // Only a scene picture gets here; it is reported when its slot holds no surface, with the
    // loader's reason when one was kept.
    if (frame.type == FRAME_PICTURE && !bank.pictureSurfaces[frame.pictureSlot]) {
        // The loader found the name's terminator inside the file before handing the frame out.
        const char *name = reinterpret_cast<const char *>(frame.record + 11);
        const PictureError error = bank.pictureErrors[frame.pictureSlot];
        return std::string("picture ") + name + ": "
            + (error != PictureError::None ? DescribePictureError(error) : "no surface could be made from it");
    }
    return "";
}

} // namespace

void CommonFighterSize(const SpriteBank &bank, uint16_t &width, uint16_t &height)
{
    // How many fighter frames have each width and height; the scene is left out so its 640 x 200
    // never wins.
    std::map<std::pair<uint16_t, uint16_t>, int> counts;
    width = height = 0;
    int best = 0;
    for (const PoseFrames &pose : kPoseFrames)
        for (int32_t sprite = pose.first; sprite <= pose.last; ++sprite)
            if (const SpriteFrame *frame = bank.FindFrame(static_cast<uint32_t>(sprite));
                frame && sprite != kSceneSprite)
                ++counts[{ frame->width, frame->height }];
    // Ties go to the first size in sprite order: walk the sprites again in that order.
    int32_t last = 0;
    for (const PoseFrames &pose : kPoseFrames)
        last = std::max(last, pose.last);
    // Frames are checked again in sprite order, and only a strictly higher count replaces the
    // best. With 30 frames of 105 x 104 and 30 of 90 x 104, whichever size the lowest-numbered
    // frame has is kept.
    for (int32_t sprite = 0; sprite <= last; ++sprite) {
        const SpriteFrame *frame = bank.FindFrame(static_cast<uint32_t>(sprite));
        if (!frame || sprite == kSceneSprite)
            continue;
        const auto found = counts.find({ frame->width, frame->height });
        if (found != counts.end() && found->second > best) {
            best = found->second;
            width = frame->width;
            height = frame->height;
        }
    }
}

std::vector<PoseFrameProblem> FindPoseFrameProblems(const SpriteBank &bank, bool withScene)
{
    std::vector<PoseFrameProblem> problems;
    // A bank with no frame data gives no problems, because its own error already explains it.
    if (!bank.frameData)
        return problems;
    uint16_t width = 0, height = 0;
    CommonFighterSize(bank, width, height);
    // The pose table is not in sprite order (idle 9..11 comes before walk 2..6), so problems are
    // gathered by sprite number in the map and then read back in order.
    std::map<int32_t, PoseFrameProblem> bySprite;
    for (const PoseFrames &pose : kPoseFrames) {
        for (int32_t sprite = pose.first; sprite <= pose.last; ++sprite) {
            if (sprite == kSceneSprite && !withScene)
                continue;
            const SpriteFrame *frame = bank.FindFrame(static_cast<uint32_t>(sprite));
            // A sprite with no frame at all is reported as "missing".
            std::string problem = frame ? FrameProblem(bank, *frame, sprite, width, height) : "missing";
            if (!problem.empty())
                bySprite[sprite] = { sprite, pose.pose, std::move(problem) };
        }
    }
    for (auto &[sprite, problem] : bySprite)
        problems.push_back(std::move(problem));
    return problems;
}

std::string DescribePoseFrameProblem(const PoseFrameProblem &problem)
{
    return "frame " + std::to_string(problem.sprite) + " (" + problem.pose + "): " + problem.problem;
}

std::vector<std::string> ReportPoseFrameProblems(const SpriteBank &bank, const std::vector<PoseFrameProblem> &problems)
{
    // A bank built by hand misses a frame or two, each worth naming; a damaged one misses dozens.
    constexpr size_t kDescribed = 6;
    // A bank error explains every missing frame at once, so only one is described.
    const size_t described = bank.error != SpriteBankError::None ? 1 : kDescribed;
    std::vector<std::string> lines;
    for (size_t i = 0; i < problems.size() && i < described; ++i)
        lines.push_back(DescribePoseFrameProblem(problems[i]));
    // With 41 problems and no bank error, six lines are described and then "and 35 more ...".
    if (problems.size() > described)
        lines.push_back("and " + std::to_string(problems.size() - described)
            + " more frames the match draws are missing or unusable");
    return lines;
}

} // namespace tarn
