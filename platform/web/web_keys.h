// web_keys.h -- browser keys and gamepads in the engine's scan codes
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <string_view>

namespace tarn {

// DirectInput scan code of a key by its KeyboardEvent.code ("KeyW", "Numpad6", "Insert"), or 0
// when the game has none for it. The code names the key's place on the keyboard, not its letter,
// so the fighters' keys sit where the desktop has them on every layout.
uint8_t ScanCodeFromKeyCode(std::string_view code);

// What a browser gamepad reports, as bits: the d-pad or the left stick's directions, the two
// face buttons of the standard layout (A, B) and Start.
enum PadBits : uint32_t {
    kPadUp = 1,
    kPadLeft = 2,
    kPadRight = 4,
    kPadDown = 8,
    kPadA = 16,
    kPadB = 32,
    kPadStart = 64,
};

// The scan codes a pad playing as `codes` (its fighter's keys) holds down for `bits`, as the
// desktop maps them, Start as Escape; at most seven, the rest 0.
struct PadKeys {
    uint8_t codes[7];
};
PadKeys PadScanCodes(const PadCodes &codes, uint32_t bits);

} // namespace tarn
