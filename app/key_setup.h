// key_setup.h -- setting a fighter's key by pressing it: which presses are taken, which refused
#pragma once

#include "game/fighter.h"
#include "platform/platform.h"

#include <cstdint>
#include <string>

namespace tarn {

// The actions of a fighter in the order the key set-up lists them.
constexpr int32_t kFighterActionCount = 6;
const char *FighterActionName(int32_t action); // "JUMP", "LEFT", ...
uint32_t &FighterActionKey(FighterKeys &keys, int32_t action);

// Gives action `action` of fighter `fighter` the key `code`, or refuses it with the reason in
// words the screen shows: a key without a name, one with work of its own (Escape, F11, F12, the
// volume keys), one the other fighter plays, or one this fighter already has for another action.
// Pressing the key the action already has keeps it. False when refused; `keys` is then unchanged.
bool SetFighterKey(FighterKeys (&keys)[2], int32_t fighter, int32_t action, uint8_t code, std::string &refusal);

// The keys a pad plays as for a fighter with `keys`: its directions and its A and B buttons.
PadCodes PadCodesOf(const FighterKeys &keys);

} // namespace tarn
