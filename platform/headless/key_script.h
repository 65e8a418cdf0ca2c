// key_script.h -- key states per frame for the headless backend, from a small text format
#pragma once

#include "platform/keyboard.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn {

// A script lists key changes by frame, one per line:
//
//   # comment
//   frame 120: down 77
//   frame 150: up 77
//
// Codes are scan codes (decimal or 0x hex). The state of a frame is every change at or before it.
class KeyScript {
public:
    struct Change {
        uint64_t frame;
        uint8_t code;
        bool down;
    };

    // Parses `text`; false with `error` naming the line when it is malformed.
    bool Parse(std::string_view text, std::string &error);
    // Reads and parses a file; false with `error` when it cannot be read or parsed.
    bool Load(const std::string &path, std::string &error);

    void Add(uint64_t frame, uint8_t code, bool down);
    // The key states in force at `frame`.
    void StatesAt(uint64_t frame, KeyStates &states) const;
    const std::vector<Change> &Changes() const { return changes; }

private:
    std::vector<Change> changes; // sorted by frame, stable for changes of one frame
};

} // namespace tarn
