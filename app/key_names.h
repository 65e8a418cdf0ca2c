// key_names.h -- the keyboard's keys by name, as the settings file writes them, and their scan codes
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace tarn {

struct KeyName {
    const char *name;
    uint8_t code; // DirectInput scan code, as the game reads it
};

// `text` without the spaces around it; the settings file trims its names and values alike.
std::string_view Trimmed(std::string_view text);

// Every key the game can read, by its name (e.g. "Keypad 8", "Insert", "W").
std::span<const KeyName> KeyNames();

// The scan code of `name` (any letter case, spaces around it ignored); 0 when no key has that name.
uint8_t ScanCodeFromKeyName(std::string_view name);

// The name of scan code `code`, or null when it is none of the named keys.
const char *KeyNameFromScanCode(uint8_t code);

// Why a named key cannot be a fighter's key (Escape, F11, F12 and the volume keys have work of
// their own), or null when it can.
const char *ReservedKeyReason(uint8_t code);

} // namespace tarn
