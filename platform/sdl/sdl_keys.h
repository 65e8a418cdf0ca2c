// sdl_keys.h -- SDL keys, buttons and gamepads in the engine's scan codes and virtual keys
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

namespace tarn {

// DirectInput scan code of an SDL scancode, or 0 when it has none.
uint8_t ScanCodeFromSdl(SDL_Scancode scancode);

// Virtual-key code of an SDL key for key-down messages, or 0 when the shell has no use for it.
uint32_t VirtualKeyFromSdl(SDL_Keycode key);

// The scan code a gamepad button stands for on pad `pad` (0: fighter 1's keypad set, 1: fighter
// 2's W/A/S/D set), or 0.
uint8_t ScanCodeFromPadButton(int pad, SDL_GameControllerButton button);

// Scan codes of the four directions on pad `pad`: up, left, right, down.
struct PadDirections {
    uint8_t up, left, right, down;
};
PadDirections PadDirectionCodes(int pad);

} // namespace tarn
