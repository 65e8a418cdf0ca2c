// web_exports.cpp -- what the page calls, on its own thread: keys, pads and frames
#include "platform/web/web_platform.h"

#include <emscripten.h>

using tarn::CurrentWebPlatform;

extern "C" {

// 1 when the game uses the key (the page then keeps the browser from acting on it).
EMSCRIPTEN_KEEPALIVE int tarn_web_key(const char *code, int down)
{
    tarn::WebPlatform *platform = CurrentWebPlatform();
    return platform && code && platform->keyboard.SetKey(code, down != 0) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void tarn_web_release_keys()
{
    if (tarn::WebPlatform *platform = CurrentWebPlatform())
        platform->keyboard.ReleaseKeys();
}

EMSCRIPTEN_KEEPALIVE void tarn_web_pad(int pad, uint32_t bits)
{
    if (tarn::WebPlatform *platform = CurrentWebPlatform())
        platform->keyboard.SetPad(pad, bits);
}

// The newest frame's RGBA pixels, its size in the two ints at `size`; 0 when there is none newer.
EMSCRIPTEN_KEEPALIVE const uint32_t *tarn_web_frame(int *size)
{
    tarn::WebPresenter *screen = tarn::CurrentPageScreen();
    if (!screen || !size)
        return nullptr;
    return screen->TakeFrame(size[0], size[1]);
}

} // extern "C"
