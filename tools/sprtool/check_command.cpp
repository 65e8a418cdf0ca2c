// check_command.cpp -- sprtool check: the frames the game draws for each pose, and which are missing
#include "game/pose_frames.h"
#include "tools/sprtool/bank_file.h"
#include "tools/sprtool/commands.h"

#include <cstdio>

namespace tarn {

int RunCheck(const std::string &bankPath, std::ostream &out, std::ostream &err)
{
    ToolDisplay tool;
    SpriteBank bank;
    if (!LoadBankForTool(tool, bank, bankPath, err))
        return kExitRefused;
    // The scene is drawn from the first fighter's bank; a bank checked alone may be either.
    const std::vector<PoseFrameProblem> problems = FindPoseFrameProblems(bank, true);
    uint16_t width = 0, height = 0;
    CommonFighterSize(bank, width, height);
    out << "bank " << bankPath << ": fighter frames of " << width << " x " << height << ", the scene " << kSceneWidth
        << " x " << kSceneHeight << " (drawn from the first fighter's bank only)\n";
    out << "pose                      sprites  missing or unusable\n";
    int drawn = 0;
    for (const PoseFrames &pose : kPoseFrames) {
        std::string range = std::to_string(pose.first);
        if (pose.last != pose.first) {
            range += '-';
            range += std::to_string(pose.last);
        }
        drawn += pose.last - pose.first + 1;
        std::string missing;
        for (const PoseFrameProblem &problem : problems)
            if (problem.sprite >= pose.first && problem.sprite <= pose.last) {
                if (!missing.empty())
                    missing += ", ";
                missing += std::to_string(problem.sprite);
            }
        char row[64];
        std::snprintf(row, sizeof row, "%-24s  %7s  ", pose.pose, range.c_str());
        out << row << (missing.empty() ? "-" : missing) << "\n";
    }
    for (const std::string &line : ReportPoseFrameProblems(bank, problems))
        out << line << "\n";
    if (problems.empty())
        return kExitDone;
    err << "sprtool: " << bankPath << ": " << problems.size() << " of the " << drawn
        << (problems.size() == 1 ? " frames the game draws is" : " frames the game draws are")
        << " missing or unusable";
    // A damaged bank: the record it refused first is the reason for the frames it lacks.
    if (bank.error != SpriteBankError::None)
        err << ": " << BankProblem(bank);
    err << "\n";
    return kExitRefused;
}

} // namespace tarn
