// menu_screen.h -- the front end's screens in the game's look: the castle scene, the title, and a
// translucent panel with a heading, the lines to choose from and a hint
#pragma once

#include "game/game.h"

#include <span>
#include <string_view>

namespace tarn {

constexpr int32_t kMenuLinesMax = 8;

struct MenuPanel {
    std::string_view heading; // large, above the lines; "" for none
    std::span<const std::string_view> lines; // at most kMenuLinesMax are drawn
    int32_t selected = -1; // the line marked as chosen, -1 for none
    std::string_view note; // a small line under the lines (a refusal, a prompt); "" for none
    std::string_view hint; // the keys that work here, at the foot of the screen
};

// The castle scene behind the screens: both fighters at their places, or (`held`) the match's
// last picture as it stood, for the result.
void DrawMenuScene(Game &game, bool held);

// The game's name drawn large, and "PRESS START" under it when `prompt` (it blinks).
void DrawTitle(Game &game, bool prompt);

// The panel over the scene, centred on the screen.
void DrawMenuPanel(Game &game, const MenuPanel &panel);

} // namespace tarn
