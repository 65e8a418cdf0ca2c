// web_keys.h -- browser keys and gamepads in the engine's scan codes
#pragma once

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

// The scan codes pad `pad` holds down for `bits` (0: fighter 1's keypad set, 1: fighter 2's
// W/A/S/D set; other pads nothing), as the desktop maps them; at most seven, the rest 0.
struct PadKeys {
    uint8_t codes[7];
};
PadKeys PadScanCodes(int pad, uint32_t bits);

} // namespace tarn
