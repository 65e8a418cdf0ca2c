// live_controls_test.cpp -- the live player's status line, progress bar, keys and order jumps
#include "tools/xmplay/live_controls.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(LiveControls, StatusLineShowsPlaceTempoTimesAndLevel)
{
    PlayStatus status;
    status.position = 3;
    status.songLength = 25;
    status.pattern = 7;
    status.row = 12;
    status.patternRows = 64;
    status.speed = 6;
    status.bpm = 125;
    status.elapsedFrames = 83 * 44100 + 44099; // 1:23 and not yet 1:24
    status.totalFrames = 245 * 44100;
    status.peak = 32768;
    EXPECT_EQ(FormatStatus(status), "pos 003/025  pat 07  row 12/64  spd 6  bpm 125  1:23/4:05  [##########]");

    // The meter steps 4.8 dB a cell over 48 dB: half scale (-6 dB) lights 9 cells, -44 dB one,
    // anything below -48 dB none.
    const struct {
        uint32_t peak;
        const char *meter;
    } levels[] = { { 16384, "[######### ]" }, { 200, "[#         ]" }, { 1, "[          ]" }, { 0, "[          ]" } };
    for (const auto &level : levels) {
        status.peak = level.peak;
        EXPECT_NE(FormatStatus(status).find(level.meter), std::string::npos) << level.peak;
    }
    status.paused = true;
    EXPECT_TRUE(FormatStatus(status).ends_with("]  paused"));
}

TEST(LiveControls, ProgressBarFillsInProportionAndNeverOverflows)
{
    EXPECT_EQ(ProgressBar(0, 100, 10), "[          ]   0%");
    EXPECT_EQ(ProgressBar(55, 100, 10), "[#####     ]  55%");
    EXPECT_EQ(ProgressBar(100, 100, 10), "[##########] 100%");
    EXPECT_EQ(ProgressBar(150, 100, 10), "[##########] 100%");
    EXPECT_EQ(ProgressBar(5, 0, 4), "[    ]   0%"); // unknown total
}

TEST(LiveControls, KeysMapToActions)
{
    EXPECT_EQ(ActionForKey(TerminalKey::Space), PlayerAction::TogglePause);
    EXPECT_EQ(ActionForKey(TerminalKey::Quit), PlayerAction::Quit);
    EXPECT_EQ(ActionForKey(TerminalKey::Interrupt), PlayerAction::Quit);
    EXPECT_EQ(ActionForKey(TerminalKey::Left), PlayerAction::PreviousOrder);
    EXPECT_EQ(ActionForKey(TerminalKey::Right), PlayerAction::NextOrder);
    EXPECT_EQ(ActionForKey(TerminalKey::Other), PlayerAction::None);
    EXPECT_EQ(ActionForKey(TerminalKey::None), PlayerAction::None);
}

TEST(LiveControls, OrderJumpsStayInsideTheSong)
{
    EXPECT_EQ(OrderJumpTarget(3, 1, 25), 4u);
    EXPECT_EQ(OrderJumpTarget(3, -1, 25), 2u);
    EXPECT_EQ(OrderJumpTarget(0, -1, 25), 0u);
    EXPECT_EQ(OrderJumpTarget(24, 1, 25), 24u);
    EXPECT_EQ(OrderJumpTarget(0, 1, 1), 0u);
    EXPECT_EQ(OrderJumpTarget(300, 1, 25), 24u); // a position from a stray jump effect
}

} // namespace
} // namespace tarn
