// training_overlay.cpp -- drawing the collision masks and the training readout over a frame
#include "game/training_overlay.h"

#include "engine/render/fill.h"
#include "engine/render/sprite_collision.h"
#include "game/banner_text.h"
#include "game/font_layout.h"

#include <cstdio>

namespace tarn {

namespace {

// Each opaque run becomes one row of translucent colour: one fill a run, never a pixel at a time.
class MaskFill final : public OpaqueRunSink {
public:
    MaskFill(DisplayState &display, uint32_t colour)
        : display(display)
        , colour(colour)
    {
    }
    void Run(int32_t y, int32_t start, int32_t end) override
    {
        // The run covers columns start up to but not including end, since the width is end -
        // start; one row high.
        FillRect(display, start, y, end - start, 1, kMaskEffect, colour);
    }

private:
    DisplayState &display;
    uint32_t colour;
};

void DrawMask(DisplayState &display, const SpriteBank &bank, int32_t frame, int32_t x, int32_t y, const uint8_t *rgb)
{
    // The colour is turned into the display's pixel value once per mask, not once per run.
    MaskFill fill(display, RgbToPixel(display, rgb[0], rgb[1], rgb[2]));
    ForEachOpaqueRun(bank, static_cast<uint32_t>(frame), x, y, fill);
}

constexpr int32_t kScreenWidth = 320;
constexpr int32_t kStatusY = 4;
constexpr int32_t kDamageY = 48;
constexpr int32_t kInputsY = 60;
constexpr int32_t kFrameDataY = 170;
// A line of small text is one glyph high plus a pixel of gap.
constexpr int32_t kLine = GlyphHeight(kSmallScale) + 1;
constexpr int32_t kMargin = 4;
// A quarter and three quarters of the 320-pixel screen: the middle of each fighter's half.
constexpr int32_t kBarCentre[2] = { 80, 240 };

// Text whose left edge (fighter 1) or right edge (fighter 2) lies at the screen's margin.
void DrawSideText(DisplayState &display, const SpriteBank &font, int f, const char *text, int32_t y)
{
    const int32_t width = TextWidth(text, TextSize::Small);
    // DrawCentredText takes a centre, so the left edge is moved by half the width: a 30-pixel text
    // starts at 4 for fighter 1 and at 320 - 4 - 30 = 286 for fighter 2.
    const int32_t left = f == 0 ? kMargin : kScreenWidth - kMargin - width;
    DrawCentredText(display, font, text, left + width / 2, y, TextSize::Small);
}

// "RA 12": right and the first attack held for 12 frames; "-" for no key.
void DescribeInput(const InputLog::Entry &entry, char (&text)[16])
{
    // The order of this table is the order the letters appear in the text.
    constexpr std::pair<uint8_t, char> kLetters[] = { { BUTTON_RIGHT, 'R' }, { BUTTON_LEFT, 'L' },
        { BUTTON_CROUCH, 'D' }, { BUTTON_JUMP, 'U' }, { BUTTON_ATTACK1, 'A' }, { BUTTON_ATTACK2, 'B' } };
    // Six letters and the terminator fit in eight bytes.
    char buttons[8];
    size_t at = 0;
    for (const auto &[bit, letter] : kLetters)
        if (entry.buttons & bit)
            buttons[at++] = letter;
    if (at == 0)
        buttons[at++] = '-';
    buttons[at] = '\0';
    // snprintf cuts the text to fit the 16 bytes and always ends it.
    std::snprintf(text, sizeof text, "%s %d", buttons, entry.frames);
}

void DescribeMove(int f, const MoveFrames &move, char (&text)[64])
{
    char result[24];
    // A move that was cut short shows that even if an advantage is known.
    if (move.interrupted)
        std::snprintf(result, sizeof result, "CUT SHORT");
    else if (!move.advantageKnown)
        std::snprintf(result, sizeof result, "...");
    else // the font has no plus sign: ahead or behind in words
        std::snprintf(result, sizeof result, "%s %d %s", move.landed ? "HIT" : "MISS",
            move.advantage < 0 ? -move.advantage : move.advantage, move.advantage < 0 ? "BEHIND" : "AHEAD");
    std::snprintf(text, sizeof text, "P%d %s START %d ACTIVE %d RECOVER %d %s", f + 1,
        move.move == Attack1 ? "PUNCH" : "KICK", move.startUp, move.active, move.recovery, result);
}

void DrawStatus(DisplayState &display, const SpriteBank &font, const TrainingState &training)
{
    char text[80];
    // Recording is named before playback, and either before the dummy's own action.
    const char *dummy = training.recording ? "RECORDING"
        : training.playing                 ? "PLAYBACK"
                                           : DummyActionName(training.dummy);
    std::snprintf(text, sizeof text, "TRAINING  DUMMY %s  REFILL %s%s", dummy, training.refill ? "ON" : "OFF",
        training.frozen ? "  FROZEN" : "");
    DrawCentredText(display, font, text, kScreenWidth / 2, kStatusY, TextSize::Small);
}

} // namespace

void DrawHitAreas(DisplayState &display, const SpriteBank (&banks)[2], const GameState &state,
    const CollisionProbe &probe, const MaskColours &colours)
{
    for (int f = 0; f < 2; ++f) {
        // A tested probe holds the masks as placed when a strike compared them this frame, which
        // can differ from where the fighters stand at the frame's end.
        if (probe.tested) {
            const uint8_t *rgb = f == probe.striker ? colours.attack : colours.body;
            DrawMask(display, banks[f], probe.frame[f], probe.x[f], probe.y[f], rgb);
        } else {
            const Fighter &fighter = state.fighters[f];
            // With no strike this frame, each fighter's current frame and position are shown.
            DrawMask(display, banks[f], fighter.frame, fighter.x, fighter.y, colours.body);
        }
    }
}

void DrawTrainingText(DisplayState &display, const SpriteBank &font, const TrainingState &training,
    const TrainingReadout &readout, const GameState &state)
{
    DrawStatus(display, font, training);
    for (int f = 0; f < 2; ++f) {
        if (training.overlays & OVERLAY_DAMAGE) {
            char text[40];
            std::snprintf(text, sizeof text, "DAMAGE %d  HEALTH %d", readout.lastDamage[f], state.fighters[f].health);
            DrawCentredText(display, font, text, kBarCentre[f], kDamageY, TextSize::Small);
        }
        if (training.overlays & OVERLAY_INPUTS) {
            const InputLog &log = readout.inputs[f];
            // Entries are newest first, so the latest input is on the top line and older ones go
            // down one kLine each.
            for (int32_t i = 0; i < log.count; ++i) {
                char text[16];
                DescribeInput(log.entries[static_cast<size_t>(i)], text);
                DrawSideText(display, font, f, text, kInputsY + i * kLine);
            }
        }
        // A move of 0 means the fighter has not attacked yet, so there is no frame data to show.
        if ((training.overlays & OVERLAY_FRAME_DATA) && readout.lastMove[f].move != 0) {
            char text[64];
            DescribeMove(f, readout.lastMove[f], text);
            // Fighter 2's line is one line below fighter 1's.
            DrawCentredText(display, font, text, kScreenWidth / 2, kFrameDataY + f * kLine, TextSize::Small);
        }
    }
}

} // namespace tarn
