// state_checksum.h -- one number for the whole state of a match, to compare runs by
#pragma once

#include "game/fighter.h"

#include <cstdint>

namespace tarn {

// FNV-1a over every field of the match (scroll, input gate, both fighters), each as a 32-bit
// little-endian number in declaration order: equal states give equal checksums on every machine.
uint64_t GameStateChecksum(const GameState &state);

} // namespace tarn
