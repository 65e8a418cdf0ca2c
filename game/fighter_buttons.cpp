// fighter_buttons.cpp -- a fighter's keys read as button bits
#include "game/fighter_buttons.h"

namespace tarn {

uint8_t FighterButtons(const KeyInput &keys, const FighterKeys &table)
{
    const uint32_t codes[6] = { table.right, table.left, table.crouch, table.jump, table.attack1, table.attack2 };
    uint8_t buttons = 0;
    for (int i = 0; i < 6; ++i)
        if (keys.IsKeyDown(codes[i]))
            buttons = static_cast<uint8_t>(buttons | (1u << i));
    return buttons;
}

} // namespace tarn
