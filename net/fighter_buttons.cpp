// fighter_buttons.cpp -- keys to button bits and back
#include "net/fighter_buttons.h"

namespace tarn {

// Both sets are read and OR'd, so a button held on either fighter's keys sets the same bit.
uint8_t ReadButtons(const KeyInput &keys)
{
    return static_cast<uint8_t>(FighterButtons(keys, kFighterKeys[0]) | FighterButtons(keys, kFighterKeys[1]));
}

int ButtonsKeyInput::IsKeyDown(uint32_t code) const
{
    // Only the low byte of the code is compared, so two codes that differ only above it count as
    // the same key.
    code &= 255;
    for (int f = 0; f < 2; ++f) {
        const FighterKeys &k = kFighterKeys[f];
        // Bit i of a fighter's byte is the i-th key here: right is bit 0, attack2 bit 5. A key in
        // both sets is down when either byte has its bit set.
        const uint32_t codes[6] = { k.right, k.left, k.crouch, k.jump, k.attack1, k.attack2 };
        for (int i = 0; i < 6; ++i)
            if (codes[i] == code && (buttons[f] >> i) & 1)
                return 1;
    }
    return 0;
}

} // namespace tarn
