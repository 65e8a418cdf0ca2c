// key_snapshot.h -- the keys held on the keyboard and the pads as the main thread saw them, for
// the game thread to read
#pragma once

#include "platform/keyboard.h"

#include <cstdint>
#include <mutex>

namespace tarn {

// The keys held on the keyboard and on the pads, kept apart so that releasing one never
// releases the other. A press is also latched until the next read: a tap shorter than a frame
// (down and up between two reads) reads as down once instead of being lost.
class KeySnapshot {
public:
    void SetKeyboard(uint8_t code, bool down) { Set(keyboard, code, down); }
    void SetPad(uint8_t code, bool down) { Set(pad, code, down); }
    void Read(KeyStates &states)
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < states.size(); ++i)
            states[i] = static_cast<uint8_t>(keyboard[i] | pad[i] | pressed[i]);
        pressed.fill(0);
    }
    void ReleaseAllKeyboard()
    {
        std::lock_guard lock(mutex);
        keyboard.fill(0);
        pressed.fill(0);
    }

private:
    void Set(KeyStates &states, uint8_t code, bool down)
    {
        if (code == 0)
            return;
        std::lock_guard lock(mutex);
        states[code] = down ? 0x80 : 0;
        if (down)
            pressed[code] = 0x80;
    }
    std::mutex mutex;
    KeyStates keyboard {};
    KeyStates pad {};
    KeyStates pressed {}; // went down since the last read
};

} // namespace tarn
