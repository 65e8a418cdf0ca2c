// live_player.h -- a module played through an audio device with a live status line and keys
#pragma once

#include "platform/audio_device.h"
#include "platform/system.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace tarn {

struct LiveSettings {
    uint32_t loops = 1; // rounds of the song
    double seconds = 0; // a cap; 0: none
    std::FILE *status = nullptr; // where the status line goes, rewritten in place; null: nowhere
};

// Loads the module at `path` once to see whether it would play; false with `refusal` set to
// "PATH: reason" when the loader refuses it.
bool CheckModule(const std::string &path, std::string &refusal);

// Opens `device`, plays the module at `path` until the song ends (as --render finds it), the cap
// is reached, or q (or Ctrl-C) is pressed; space pauses, left/right jump to the previous/next
// order entry. 0 when played; 1 with one line on stderr when the device or the module is refused.
int PlayLive(AudioDevice &device, System &system, const std::string &path, const LiveSettings &settings);

} // namespace tarn
