// frame_data.h -- each attack's frame data, measured by playing the rules: the table --frame-data
// prints and the docs show
#pragma once

#include "game/training_readout.h"

#include <string>
#include <vector>

namespace tarn {

struct FrameDataRow {
    int32_t attacker = 0; // 0 or 1
    MoveFrames frames;
};

// Each attack of each fighter played on a standing opponent whose every strike lands: one press of
// the attack key, the frames stepped until both fighters can act again, watched as training
// watches them.
std::vector<FrameDataRow> MeasureFrameData();

// "punch" or "kick".
const char *MoveName(int32_t move);

// The table, one line per attack and fighter, with a header that says what the columns count.
std::string FormatFrameDataTable(const std::vector<FrameDataRow> &rows);

} // namespace tarn
