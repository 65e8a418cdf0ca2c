// game_data.h -- everything the game reads, made from code: banks, palettes, scene, music, effects
#pragma once

#include "formats/indexed_picture.h"
#include "formats/spr_writer.h"
#include "formats/xm_writer.h"
#include "tools/assetgen/banner_font.h"
#include "tools/assetgen/sound_effects.h"

#include <string>
#include <vector>

namespace tarn::assetgen {

// The sprite number of the scene in the first bank, and the picture file it names.
constexpr int kBackgroundSprite = 24;
constexpr const char *kBackgroundFile = "GRUNDA.GIF";

struct GameData {
    std::vector<SprFrameSpec> firstBank, secondBank; // indexed by sprite number
    PaletteSpec firstPalette, secondPalette;
    IndexedPicture background;
    XmModuleSpec music;
    std::vector<SoundEffect> effects; // by effect number
    FontBank font; // the banners and timer of matches with rounds
};

struct GameFile {
    std::string name;
    std::vector<uint8_t> bytes;
};

GameData MakeGameData();

// The files in the order they are written: GRUNDA.SPR, GRUNDA.PAL, GRUNDAB.SPR, GRUNDAB.PAL,
// the scene's GIF, TEMA1.XM, SFX.DAT, the demo fight's key recording, FONT.SPR and FONT.PAL.
std::vector<GameFile> EncodeGameFiles(const GameData &data);

} // namespace tarn::assetgen
