// key_input.h -- what the game needs of a keyboard: open it, take a snapshot, ask by scan code
#pragma once

#include <cstdint>

namespace tarn {

class KeyInput {
public:
    virtual ~KeyInput() = default;
    // 1 when a device could be opened, 0 otherwise (every key then reads as up).
    virtual int Open() = 0;
    // Refreshes the snapshot of 256 key states; 1 when a device was asked, 0 without one.
    virtual int Poll() = 0;
    // 1 when the key with scan code `code AND 255` was down at the last Poll, else 0.
    virtual int IsKeyDown(uint32_t code) const = 0;
};

} // namespace tarn
