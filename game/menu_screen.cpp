// menu_screen.cpp -- drawing the front end's screens with the font bank, fills and blends
#include "game/menu_screen.h"

#include "engine/display/pixel_format.h"
#include "engine/render/fill.h"
#include "engine/render/sprite_draw.h"
#include "game/banner_text.h"
#include "game/font_layout.h"

#include <algorithm>

namespace tarn {

namespace {

// Positions and sizes in screen pixels; the fills below treat the screen as 320 columns by 200
// rows.
constexpr int32_t kTitleY = 36;
constexpr int32_t kPromptY = 150;
constexpr int32_t kPanelWidth = 260;
constexpr int32_t kHeadingHeight = 30;
constexpr int32_t kLineHeight = 13;
constexpr int32_t kPanelMargin = 8;
constexpr int32_t kMenuHintY = 188;
// Mode 2 (half colour) at full level: the scene shows through the panel, darkened.
constexpr uint8_t kHalfBlend = 0x20;

// The height of everything the panel holds, so that it sits centred whatever it lists.
int32_t PanelHeight(const MenuPanel &panel, int32_t lines)
{
    // The margin above and below, the heading's room only when there is one, each drawn line, and
    // one more line for a note. A heading, three lines and no note give 16 + 30 + 39 = 85.
    return kPanelMargin * 2 + (panel.heading.empty() ? 0 : kHeadingHeight) + lines * kLineHeight
        + (panel.note.empty() ? 0 : kLineHeight);
}

} // namespace

void DrawMenuScene(Game &game, bool held)
{
    // A default GameState puts both fighters at their starting places, so without `held` the scene
    // never shows what a match left behind.
    const GameState fresh;
    const GameState &state = held ? game.state : fresh;
    DrawFrame(game.display, game.banks[0], kBackgroundSprite, state.scrollX, 0, 0);
    for (int f = 0; f < 2; ++f) {
        const Fighter &fighter = state.fighters[f];
        const int32_t sprite = held ? game.lastSprites[f] : 9; // 9: the first idle pose
        DrawFrame(game.display, game.banks[f], static_cast<uint32_t>(sprite), fighter.x, fighter.y, 0);
    }
}

void DrawTitle(Game &game, bool prompt)
{
    DisplayState &display = game.display;
    // A darkened band 44 rows high across the whole width (rows 26 to 69), so the title reads over
    // any scene.
    FillRect(display, 0, kTitleY - 10, 320, 44, kHalfBlend, RgbToPixel(display, 0, 0, 0));
    DrawCentredText(display, game.fontBank, "TARNHOLME", kScreenCentre, kTitleY, TextSize::Large);
    if (prompt)
        DrawCentredText(display, game.fontBank, "PRESS START", kScreenCentre, kPromptY, TextSize::Small);
}

void DrawMenuPanel(Game &game, const MenuPanel &panel)
{
    DisplayState &display = game.display;
    const int32_t lines = std::min<int32_t>(static_cast<int32_t>(panel.lines.size()), kMenuLinesMax);
    const int32_t height = PanelHeight(panel, lines);
    const int32_t left = kScreenCentre - kPanelWidth / 2;
    // Centred in the rows above the hint: 85 rows tall gives (188 - 85) / 2 = 51. A panel too tall
    // for that still starts no higher than row 4.
    int32_t y = std::max<int32_t>(4, (kMenuHintY - height) / 2);
    FillRect(display, left, y, kPanelWidth, height, kHalfBlend, RgbToPixel(display, 0, 0, 32));
    y += kPanelMargin;
    if (!panel.heading.empty()) {
        DrawCentredText(display, game.fontBank, panel.heading, kScreenCentre, y, TextSize::Large);
        y += kHeadingHeight;
    }
    const uint32_t bar = RgbToPixel(display, 200, 40, 0);
    for (int32_t i = 0; i < lines; ++i) {
        // The bar goes down before the line's text, so the text lies over it. A `selected` of -1,
        // or one past the drawn lines, matches no line and no bar is drawn.
        if (i == panel.selected)
            FillRect(display, left + 6, y - 2, kPanelWidth - 12, kLineHeight - 1, 0, bar);
        DrawCentredText(display, game.fontBank, panel.lines[static_cast<size_t>(i)], kScreenCentre, y, TextSize::Small);
        y += kLineHeight;
    }
    if (!panel.note.empty())
        DrawCentredText(display, game.fontBank, panel.note, kScreenCentre, y + 2, TextSize::Small);
    if (!panel.hint.empty()) {
        // The strip runs from three rows above the hint to the foot of the 200-row screen.
        FillRect(display, 0, kMenuHintY - 3, 320, 200 - (kMenuHintY - 3), kHalfBlend, RgbToPixel(display, 0, 0, 0));
        DrawCentredText(display, game.fontBank, panel.hint, kScreenCentre, kMenuHintY, TextSize::Small);
    }
}

} // namespace tarn
