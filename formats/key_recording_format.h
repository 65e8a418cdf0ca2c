// key_recording_format.h -- one line of a key recording: the scan codes that were down at a Poll
#pragma once

#include "platform/keyboard.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn {

// A recording is a text file: this line, then one line per Poll the game made, listing the scan
// codes that were down as decimal numbers in rising order ("-" when none). The game writes them
// with --record; the data generator writes the demo fight in the same form.
constexpr const char *kKeyRecordingHeader = "tarnholme keys 1";

// The line for one snapshot, without its line break, in place: a recorder writes one per frame
// and the frame loop allocates nothing.
struct KeyRecordingLine {
    char text[256 * 4 + 1]; // every code with its separator, and the terminating zero
    size_t length;
    std::string_view View() const { return { text, length }; }
};
KeyRecordingLine FormatKeyRecordingLine(const KeyStates &states);

// A recording of a match with rounds or the computer says so on the line after the first:
// "match rounds R computer A B level L M seed S attract T" (A, B, T 0 or 1). Recordings without
// it are of the classic match, as every recording made before it existed. A training session adds
// " training D refill F" (D the dummy's first action by number, F 0 or 1); the computer dummy's
// level is fighter 2's.
struct RecordedMatch {
    int32_t rounds = 1;
    bool computer[2] = {};
    int32_t level[2] = { 2, 2 };
    uint64_t seed = 0;
    bool attract = false;
    bool training = false;
    int32_t dummy = 0;
    bool refill = true;
};
std::string FormatRecordedMatch(const RecordedMatch &match);
// True when `line` is such a line, its values then in `match`.
bool ParseRecordedMatch(std::string_view line, RecordedMatch &match);

// Parses one line into `states` (every key not named is up); false when it is not a list of scan
// codes 0..255 separated by single spaces, or "-".
bool ParseKeyRecordingLine(std::string_view line, KeyStates &states);

} // namespace tarn
