// key_recording_format.h -- one line of a key recording: the scan codes that were down at a Poll
#pragma once

#include "platform/keyboard.h"

#include <cstddef>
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

// Parses one line into `states` (every key not named is up); false when it is not a list of scan
// codes 0..255 separated by single spaces, or "-".
bool ParseKeyRecordingLine(std::string_view line, KeyStates &states);

} // namespace tarn
