// live_controls.h -- what the live player shows on its status line and what its keys do
#pragma once

#include "platform/terminal.h"

#include <cstdint>
#include <string>

namespace tarn {

struct PlayStatus {
    uint32_t position = 0; // song position (order entry)
    uint32_t songLength = 0; // order entries
    uint32_t pattern = 0;
    uint32_t row = 0;
    uint32_t patternRows = 0;
    uint32_t speed = 0; // ticks per row
    uint32_t bpm = 0;
    uint64_t elapsedFrames = 0;
    uint64_t totalFrames = 0;
    uint32_t rate = 44100;
    uint32_t peak = 0; // loudest output sample of the last block, 0..32768
    bool paused = false;
};

// The one-line status: position, pattern and row, speed and tempo, elapsed and total time, and a
// level meter, e.g. "pos 003/025  pat 07  row 12/64  spd 6  bpm 125  01:23/04:05  [######    ]".
std::string FormatStatus(const PlayStatus &status);

// `width` cells filled in proportion to done/total, with the percentage: "[#####     ]  50%".
std::string ProgressBar(uint64_t done, uint64_t total, uint32_t width);

// m:ss of a frame count at `rate`.
std::string FormatTime(uint64_t frames, uint32_t rate);

enum class PlayerAction : uint8_t { None, TogglePause, Quit, PreviousOrder, NextOrder };

PlayerAction ActionForKey(TerminalKey key);

// The order entry a jump by `step` entries from `from` goes to, kept inside the song's
// `songLength` entries (the first and last entries stay where they are).
uint32_t OrderJumpTarget(uint32_t from, int32_t step, uint32_t songLength);

} // namespace tarn
