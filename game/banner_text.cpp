// banner_text.cpp -- laying glyph sprites out along a line of text
#include "game/banner_text.h"

#include "engine/render/sprite_draw.h"
#include "game/font_layout.h"

namespace tarn {

namespace {

int32_t ScaleOf(TextSize size) { return size == TextSize::Large ? kLargeScale : kSmallScale; }

} // namespace

int32_t TextWidth(std::string_view text, TextSize size)
{
    if (text.empty())
        return 0;
    const int32_t scale = ScaleOf(size);
    // The last glyph adds only its width, not a full advance, so three characters span two
    // advances plus one glyph width.
    return static_cast<int32_t>(text.size() - 1) * GlyphAdvance(scale) + GlyphWidth(scale);
}

void DrawCentredText(
    DisplayState &display, const SpriteBank &font, std::string_view text, int32_t centreX, int32_t y, TextSize size)
{
    const int32_t scale = ScaleOf(size);
    const uint32_t base = size == TextSize::Large ? kLargeGlyphBase : kSmallGlyphBase;
    int32_t x = centreX - TextWidth(text, size) / 2;
    for (char c : text) {
        // Going through unsigned char keeps bytes above 127 from turning into huge codes when
        // sign-extended.
        uint32_t code = static_cast<unsigned char>(c);
        if (code >= 'a' && code <= 'z')
            code -= 'a' - 'A';
        // Codes outside (kFirstGlyphChar, kLastGlyphChar] draw nothing, but x still advances
        // below, so they leave a gap.
        if (code > kFirstGlyphChar && code <= kLastGlyphChar)
            DrawFrame(display, font, base + code - kFirstGlyphChar, x, y, 0);
        x += GlyphAdvance(scale);
    }
}

} // namespace tarn
