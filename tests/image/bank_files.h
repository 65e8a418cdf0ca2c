// bank_files.h -- writing sprite banks, palette files and pictures into a folder for the tests
#pragma once

#include "formats/spr_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::test {

// A fresh, empty folder for one test under the build folder (so that builds of other presets
// running their tests meanwhile keep apart); the path ends with "/".
std::string BankFolder(const std::string &name);

void WriteBytes(const std::string &path, const std::vector<uint8_t> &bytes);

// `count` colours with distinct, uneven channel values.
std::vector<std::array<uint8_t, 3>> TestColours(size_t count, uint32_t seed = 1);

// A run-length frame of type 5 from a picture drawn as text: '.' transparent, '0'..'9' and
// 'a'..'z' palette indexes 0..35.
SprFrameSpec DrawnFrame(const std::vector<std::string> &rows, uint8_t type = 5, uint8_t palette = 0);

} // namespace tarn::test
