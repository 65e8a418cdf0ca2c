// sdl_device_plugin.cpp -- the SDL backend as a plugin of xmplay, loaded only for live play
#include "platform/sdl/sdl_platform.h"
#include "tools/xmplay/device_plugin.h"

// Default visibility: the one symbol xmplay looks up; everything else in the plugin stays hidden.
extern "C" __attribute__((visibility("default"))) tarn::Platform *TarnXmplayMakePlatform()
{
    return tarn::MakeSdlPlatform(tarn::PlatformOptions {}).release();
}
