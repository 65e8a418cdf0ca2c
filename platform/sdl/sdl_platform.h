// sdl_platform.h -- the real backend over SDL2
#pragma once

#include "platform/platform.h"

#include <memory>

namespace tarn {

std::unique_ptr<Platform> MakeSdlPlatform(const PlatformOptions &options);

} // namespace tarn
