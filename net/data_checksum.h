// data_checksum.h -- one number for the game data a match is played with
#pragma once

#include <cstdint>
#include <string>

namespace tarn {

// FNV-1a over the game's data files in `dataDir` (the banks, their palettes and every picture in
// the folder, the module and the effects), each as its name, its length and its bytes, in name
// order; a missing file counts by its name alone. Two machines with the same data get the same
// number.
uint64_t DataChecksum(const std::string &dataDir);

} // namespace tarn
