// bank_file.h -- a sprite bank loaded for the tool, with what the loader's tables leave implicit
#pragma once

#include "engine/image/sprite_bank.h"

#include <cstdint>
#include <string>

namespace tarn {

// The file offset of frame number `frame` as the offset table holds it (0: no record).
uint32_t FrameOffset(const SpriteBank &bank, uint32_t frame);

// The picture file a picture frame names.
std::string PictureName(const SpriteFrame &frame);

// Colours and shading of palette record `palette` of the loaded palette file; false when the
// record lies outside the file.
bool PaletteHeader(const SpriteBank &bank, uint32_t palette, uint32_t &colours, bool &shaded);

// The bank's first refusal as one line ("a run-length stream does not cover its frame (2 frames
// left out)"); empty when it loaded whole.
std::string BankProblem(const SpriteBank &bank);

} // namespace tarn
