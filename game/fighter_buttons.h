// fighter_buttons.h -- one fighter's six keys as the bits of a byte: what online play sends and
// what training records and shows
#pragma once

#include "game/fighter.h"
#include "game/key_input.h"

#include <cstdint>

namespace tarn {

// Bits of a fighter's buttons, in the order of FighterKeys.
enum : uint8_t {
    BUTTON_RIGHT = 1,
    BUTTON_LEFT = 2,
    BUTTON_CROUCH = 4,
    BUTTON_JUMP = 8,
    BUTTON_ATTACK1 = 16,
    BUTTON_ATTACK2 = 32,
};

// The buttons of `table` that `keys` reads as down.
uint8_t FighterButtons(const KeyInput &keys, const FighterKeys &table);

} // namespace tarn
