// bank_file.h -- a sprite bank loaded for the tool, with what the loader's tables leave implicit
#pragma once

#include "engine/image/sprite_bank.h"
#include "tools/sprtool/tool_display.h"

#include <cstdint>
#include <ostream>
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

// Opens the tool's 320 x 200 display and loads the bank onto it, as the game would; false after
// writing the reason to `err` when the display or the bank's offset table is refused (a bank that
// loads in part is kept, its problem left to the caller).
bool LoadBankForTool(ToolDisplay &tool, SpriteBank &bank, const std::string &path, std::ostream &err);

} // namespace tarn
