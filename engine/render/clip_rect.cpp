// clip_rect.cpp -- clipping rectangles for sprites, picture copies, fills and the collision test
#include "engine/render/clip_rect.h"

#include <algorithm>

namespace tarn {

namespace {

// One axis: the start, the length and the cells cut at the low edge. The sums are taken in 64 bits
// so that positions near the ends of the 32-bit range cannot wrap.
bool ClipAxis(int32_t &position, int32_t &length, int32_t &skip, int32_t low, int32_t high)
{
    const int64_t d = int64_t { position } - low;
    if (d < 0) {
        const int64_t rest = int64_t { length } + d;
        if (rest < 1)
            return false;
        length = static_cast<int32_t>(rest);
        skip = static_cast<int32_t>(-d);
        position = low;
    } else if (position >= high) {
        return false;
    }
    return true;
}

} // namespace

int ClipRect(
    int32_t &x, int32_t &y, int32_t &width, int32_t &height, int32_t &skipX, int32_t &skipY, const ScreenClip &clip)
{
    skipX = 0;
    skipY = 0;
    if (!ClipAxis(x, width, skipX, clip.left, clip.right) || !ClipAxis(y, height, skipY, clip.top, clip.bottom))
        return 0;
    if (int64_t { x } + width >= clip.right)
        width = clip.right - x;
    if (int64_t { y } + height >= clip.bottom)
        height = clip.bottom - y;
    return width > 0 && height > 0 ? 1 : 0;
}

ScreenClip DrawingClip(const DisplayState &display)
{
    const int32_t width = static_cast<int32_t>(std::min<uint32_t>(display.width, kMaxSurfaceSide));
    const int32_t height = static_cast<int32_t>(std::min<uint32_t>(display.height, kMaxSurfaceSide));
    ScreenClip clip = display.screenClip;
    clip.left = std::clamp(clip.left, 0, width);
    clip.top = std::clamp(clip.top, 0, height);
    clip.right = std::clamp(clip.right, clip.left, width);
    clip.bottom = std::clamp(clip.bottom, clip.top, height);
    return clip;
}

} // namespace tarn
