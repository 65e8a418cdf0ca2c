// device_plugin.h -- the audio device of live play, loaded from a plugin when it is wanted
#pragma once

#include "platform/platform.h"

#include <memory>
#include <string>

// What the plugin exports: a new platform that the caller owns.
extern "C" tarn::Platform *TarnXmplayMakePlatform();

namespace tarn {

// The file name of the plugin, found beside the program (in the build tree) or in
// `installedDir`, relative to the program's folder (installed).
constexpr const char *kDevicePluginName = "xmplay_sdl.so";

// The platform of the plugin; null with `error` set when no plugin loads. The plugin stays loaded
// for the rest of the process, as the platform's code lives in it.
std::unique_ptr<Platform> LoadDevicePlugin(const std::string &installedDir, std::string &error);

} // namespace tarn
