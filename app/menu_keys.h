// menu_keys.h -- the keys that move through the menus, read as presses from key snapshots
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"
#include "platform/keyboard.h"

#include <cstdint>

namespace tarn {

enum class MenuKey { None, Up, Down, Left, Right, Choose, Back };

// The arrows, Enter and Escape; each fighter's own keys (jump and crouch move up and down, left
// and right change a value, the first attack chooses, the second goes back); pads play as those
// keys (d-pad or stick, A, B) and Start as Escape. A key counts when it goes down: one held from
// before (from the match, or from the screen before) does nothing until it is let go.
class MenuKeys {
public:
    // Compares the snapshot just polled with the one before; the first navigation key pressed.
    MenuKey Read(const KeyInput &keys, const FighterKeys *fighterKeys);
    // Forgets what was held: the next Read only learns the keys (nothing counts as pressed).
    void Reset() { primed = false; }

    // From the last Read: whether any key went down, and the first that did (0 for none).
    bool anyPressed = false;
    uint8_t pressedCode = 0;

private:
    KeyStates held {};
    bool primed = false;
};

} // namespace tarn
