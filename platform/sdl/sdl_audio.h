// sdl_audio.h -- the audio device over SDL2's audio callback
#pragma once

#include "platform/audio_device.h"

#include <memory>

namespace tarn {

std::unique_ptr<AudioDevice> MakeSdlAudioDevice();

} // namespace tarn
