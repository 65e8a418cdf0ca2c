// fighter_buttons.h -- one fighter's six keys as the bits of a byte, the unit online play sends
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
constexpr uint8_t kButtonMask = 63;

// The buttons held on `keys`: a key of either fighter's set counts, so the local player may use
// whichever set is at hand.
uint8_t ReadButtons(const KeyInput &keys);

// The two fighters' buttons as the keyboard the rules read: fighter f's keys are down as its byte
// says, every other key is up.
class ButtonsKeyInput final : public KeyInput {
public:
    uint8_t buttons[2] = { 0, 0 };

    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t code) const override;
};

} // namespace tarn
