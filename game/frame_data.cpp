// frame_data.cpp -- measuring the attacks' frame data by playing them
#include "game/frame_data.h"

#include "game/match_frame.h"

#include <cstdio>

namespace tarn {

namespace {

// The rules with no engine: nothing drawn or heard, and every strike lands, so that the blow's
// effect on the other fighter is measured.
class EveryStrikeLands final : public MatchActions {
public:
    void DrawSprite(int, int32_t, int32_t, int32_t) override { }
    void PlayEffect(int32_t, int32_t) override { }
    bool FightersTouch(const GameState &) override { return true; }
};

// One attack key held on the first frame only.
class OnePress final : public KeyInput {
public:
    explicit OnePress(uint32_t code)
        : code(code)
    {
    }
    int Open() override { return 1; }
    int Poll() override { return 1; }
    // Only the low 8 bits of the codes are compared. The key reads down only while `pressed` is
    // set.
    int IsKeyDown(uint32_t key) const override { return pressed && (key & 255) == (code & 255) ? 1 : 0; }
    bool pressed = true;

private:
    uint32_t code;
};

// Long enough for any attack and the stun after it.
constexpr int32_t kMeasureFrames = 300;

MoveFrames Measure(int attacker, int32_t move)
{
    GameState state;
    // Input is enabled from the first frame, so the single press is read at once.
    state.inputEnabled = 1;
    const FighterKeys &keys = kFighterKeys[attacker];
    OnePress press(move == Attack1 ? keys.attack1 : keys.attack2);
    EveryStrikeLands engine;
    TrainingReadout readout;
    for (int32_t frame = 0; frame < kMeasureFrames; ++frame) {
        BeginReadoutFrame(readout, state);
        WatchedActions watched(engine, state, readout);
        StepMatch(state, press, watched);
        uint8_t buttons[2] = {};
        // The buttons are read before `pressed` is cleared, so the first frame records the attack
        // bit. The other fighter's buttons stay 0.
        buttons[attacker] = FighterButtons(press, keys);
        EndReadoutFrame(readout, state, buttons);
        // From the second frame on, no key reads down.
        press.pressed = false;
        const MoveFrames &done = readout.lastMove[attacker];
        // The search stops as soon as the readout has recorded this move with its advantage known.
        // After 300 frames, whatever the readout holds is returned.
        if (done.move == move && done.advantageKnown)
            return done;
    }
    return readout.lastMove[attacker];
}

} // namespace

std::vector<FrameDataRow> MeasureFrameData()
{
    std::vector<FrameDataRow> rows;
    // Rows come out as punch for fighters 1 and 2, then kick for fighters 1 and 2.
    for (int32_t move : { Attack1, Attack2 })
        for (int attacker = 0; attacker < 2; ++attacker)
            rows.push_back({ attacker, Measure(attacker, move) });
    return rows;
}

// Any move other than the two attacks is named "-".
const char *MoveName(int32_t move) { return move == Attack1 ? "punch" : move == Attack2 ? "kick" : "-"; }

std::string FormatFrameDataTable(const std::vector<FrameDataRow> &rows)
{
    std::string text = "Frame data, measured by playing each attack against a standing opponent (30 frames a second).\n"
                       "start-up: frames before the blow can land; active: frames it can land on; recovery: frames\n"
                       "after, until the attacker can act; on hit: frames the attacker can act before the other\n"
                       "(fighter 2 acts after fighter 1 within a frame, so its blows leave it one frame more).\n"
                       "\n"
                       "move   fighter  start-up  active  recovery  on hit\n";
    for (const FrameDataRow &row : rows) {
        char line[96];
        const MoveFrames &m = row.frames;
        // Fighters are printed numbered from 1, and the advantage always carries its sign.
        std::snprintf(line, sizeof line, "%-6s %7d  %8d  %6d  %8d  %+6d\n", MoveName(m.move), row.attacker + 1,
            m.startUp, m.active, m.recovery, m.advantage);
        text += line;
    }
    return text;
}

} // namespace tarn
