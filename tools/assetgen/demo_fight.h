// demo_fight.h -- the attract mode's match: a scripted fight written as a key recording
#pragma once

#include "platform/keyboard.h"

#include <cstdint>
#include <vector>

namespace tarn::assetgen {

constexpr const char *kDemoFile = "DEMO.KEYS";

// The key states of every Poll of the fight, the first being the first frame after the intro (the
// game reads no keys before). Both fighters walk, jump, crouch, punch and kick; it ends with
// fighter 2 knocked out, so the match ends by itself.
std::vector<KeyStates> DemoFightPolls();

// The fight as a key recording file, which a replay reads back one line per Poll.
std::vector<uint8_t> WriteDemoRecording(const std::vector<KeyStates> &polls);

} // namespace tarn::assetgen
