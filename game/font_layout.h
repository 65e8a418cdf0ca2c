// font_layout.h -- where the banner font bank keeps its glyphs and marks (the data generator
// writes the bank, the rounds draw from it)
#pragma once

#include <cstdint>

namespace tarn {

constexpr const char *kFontBankFile = "FONT.SPR";

// Glyphs exist for the characters from space to 'Z'; a glyph's sprite is its base plus the
// character's distance from space.
constexpr uint32_t kFirstGlyphChar = ' ';
constexpr uint32_t kLastGlyphChar = 'Z';
constexpr uint32_t kLargeGlyphBase = 0;
constexpr uint32_t kSmallGlyphBase = 64;
// A round won, and a round still to win, under the health bars.
constexpr uint32_t kWonMarkSprite = 128;
constexpr uint32_t kOpenMarkSprite = 129;
constexpr uint32_t kFontSpriteCount = 130;

// Glyphs are a 5 x 7 pattern scaled by 3 (large) or 1 (small) in a one-pixel outline; letters
// sit one pixel apart, their outlines overlapping.
constexpr int32_t kGlyphColumns = 5, kGlyphRows = 7;
constexpr int32_t kLargeScale = 3, kSmallScale = 1;
constexpr int32_t GlyphWidth(int32_t scale) { return kGlyphColumns * scale + 2; }
constexpr int32_t GlyphHeight(int32_t scale) { return kGlyphRows * scale + 2; }
constexpr int32_t GlyphAdvance(int32_t scale) { return kGlyphColumns * scale + scale; }
constexpr int32_t kMarkSize = 9;

} // namespace tarn
