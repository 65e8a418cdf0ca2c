// fighter_buttons.h -- one fighter's six keys as the bits of a byte, the unit online play sends
#pragma once

#include "game/fighter_buttons.h"

#include <cstdint>

namespace tarn {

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
