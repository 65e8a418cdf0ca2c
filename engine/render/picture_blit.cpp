// picture_blit.cpp -- colour-keyed picture copies through the display's blit
#include "engine/render/picture_blit.h"

#include "engine/render/clip_rect.h"

namespace tarn {

int BlitPicture(DisplayState &display, int32_t x, int32_t y, const Surface *picture, int32_t sourceX, int32_t sourceY,
    int32_t width, int32_t height, uint32_t key)
{
    if (display.backBufferCount < 0)
        return 0;
    if (display.locked && !EndDrawing(display))
        return 0;
    const int32_t pictureWidth = picture ? static_cast<int32_t>(picture->width) : 0;
    const int32_t pictureHeight = picture ? static_cast<int32_t>(picture->height) : 0;
    int32_t skipX = 0, skipY = 0;
    if (!ClipRect(sourceX, sourceY, width, height, skipX, skipY, { 0, 0, pictureWidth, pictureHeight }))
        return 1;
    x += skipX;
    y += skipY;
    if (!ClipRect(x, y, width, height, skipX, skipY, DrawingClip(display)))
        return 1;
    sourceX += skipX;
    sourceY += skipY;
    Surface *surface = GetDrawingSurface(display);
    if (!surface)
        return 0;
    const SurfaceRect destRect { x, y, x + width, y + height };
    const SurfaceRect sourceRect { sourceX, sourceY, sourceX + width, sourceY + height };
    // Key 0 stands for the picture's own key (0 since the picture was made); any other key
    // overrides it, low and high both the key.
    const ColourKey overrideKey { key, key };
    const ColourKey *useKey = key != 0 ? &overrideKey
        : picture->hasSourceColourKey  ? &picture->sourceColourKey
                                       : nullptr;
    return BlitSurface(*surface, &destRect, *picture, &sourceRect, useKey) ? 1 : 0;
}

} // namespace tarn
