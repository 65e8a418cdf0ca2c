// sprite_draw.cpp -- a sprite bank's frame drawn: clipping, then the run-length blitters or a picture copy
#include "engine/render/sprite_draw.h"

#include "engine/render/clip_rect.h"
#include "engine/render/picture_blit.h"
#include "engine/render/run_length_blitter.h"

namespace tarn {

namespace {

// Copies a picture frame's rectangle from its slot's surface with a transparent key, and draws
// nothing when the slot has no surface or, at 16 bits, no colour table.
void DrawPictureFrame(DisplayState &display, const SpriteBank &bank, const SpriteFrame &frame, int32_t x, int32_t y)
{
    const Surface *surface = bank.pictureSurfaces[frame.pictureSlot].get();
    if (!surface)
        return;
    uint32_t key = frame.keyIndex;
    // At 16 bits the key must be a pixel value, so the index is looked up in the slot's table; at
    // other depths the index itself is the key.
    if (display.bitsPerPixel == 16) {
        // The key is the pixel the transparent index became; the table's padding keeps any
        // keyIndex inside it.
        const ColourTable *table = bank.pictureColourTables[frame.pictureSlot].get();
        if (!table)
            return;
        key = table->entries[frame.keyIndex];
    }
    BlitPicture(display, x, y, surface, frame.sourceX, frame.sourceY, frame.width, frame.height, key);
}

} // namespace

void DrawFrame(DisplayState &display, const SpriteBank &bank, uint32_t frame, int32_t x, int32_t y, uint8_t effect)
{
    const SpriteFrame *record = bank.FindFrame(frame);
    if (!record || display.backBufferCount < 0)
        return;
    if (record->type == FRAME_PICTURE) {
        DrawPictureFrame(display, bank, *record, x, y);
        return;
    }
    // ClipRect trims the size to the drawing clip and reports the cut left columns and top rows,
    // leaving x and y at the first visible pixel, which is where dest must point.
    int32_t width = record->width, height = record->height, skipX = 0, skipY = 0;
    if (!ClipRect(x, y, width, height, skipX, skipY, DrawingClip(display)))
        return;
    // Opaque-only frames draw only with effect 0.
    const bool drawn
        = record->type == FRAME_RUN_LENGTH_INDEXED || (record->type == FRAME_RUN_LENGTH_OPAQUE_ONLY && effect == 0);
    if (!drawn)
        return;
    const ColourTable *table = record->palette < bank.paletteCount ? bank.colourTables[record->palette].get() : nullptr;
    if (!table && display.bitsPerPixel == 16)
        return;
    // The surface is locked only after every cheap check has passed.
    if (!display.locked && !BeginDrawing(display))
        return;
    if (display.bitsPerPixel != 16 || !table)
        return;
    // Pixels are 2 bytes each, hence 2 * x; the pitch counts bytes per row.
    uint8_t *dest = display.lockPointer + static_cast<ptrdiff_t>(display.lockPitch) * y + 2 * x;
    BlitRunLength(display, dest, display.lockPitch, record->pixels, table->entries, table->colours, table->rows,
        record->width, record->height, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
        static_cast<uint32_t>(skipX), static_cast<uint32_t>(skipY), effect, &record->ready);
}

} // namespace tarn
