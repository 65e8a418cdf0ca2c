// banner_text.h -- words and numbers drawn with the font bank
#pragma once

#include "engine/display/display.h"
#include "engine/image/sprite_bank.h"

#include <string_view>

namespace tarn {

enum class TextSize { Large, Small };

// Where the match's banners stand: centred on the screen, the banner large and a hint under it.
constexpr int32_t kScreenCentre = 160;
constexpr int32_t kBannerY = 62;
constexpr int32_t kHintY = 92;

// Width in pixels of `text` drawn at `size`.
int32_t TextWidth(std::string_view text, TextSize size);

// Draws `text` centred on column `centreX` with its top at row `y`. Lower case draws as upper case;
// a character the bank has no glyph for leaves a gap. Nothing is drawn with an empty bank.
void DrawCentredText(
    DisplayState &display, const SpriteBank &font, std::string_view text, int32_t centreX, int32_t y, TextSize size);

} // namespace tarn
