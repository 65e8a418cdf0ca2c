// game_data.cpp -- draws every fighter frame, mirrors it for the second bank, adds the scene
#include "tools/assetgen/game_data.h"

#include "tools/assetgen/background.h"
#include "tools/assetgen/fighter_drawing.h"
#include "tools/assetgen/music.h"
#include "tools/formats/gif_writer.h"

namespace tarn::assetgen {

namespace {

SprFrameSpec RunLengthFrame(const Canvas &canvas)
{
    SprFrameSpec frame;
    frame.type = 5; // run-length, one palette index per cell, drawable with every effect
    frame.width = static_cast<uint16_t>(canvas.width);
    frame.height = static_cast<uint16_t>(canvas.height);
    frame.palette = 0;
    frame.cells = canvas.cells;
    return frame;
}

// The scene as a picture frame: the bank loader decodes the GIF once, and the frame is drawn as
// a colour-keyed copy of the whole picture.
SprFrameSpec SceneFrame()
{
    SprFrameSpec frame;
    frame.type = 8;
    frame.width = kSceneWidth;
    frame.height = kSceneHeight;
    frame.keyIndex = kSceneKeyIndex;
    frame.pictureName = kBackgroundFile;
    return frame;
}

} // namespace

GameData MakeGameData()
{
    GameData data;
    const int last = FighterSpriteNumbers().back();
    SprFrameSpec absent;
    absent.present = false;
    data.firstBank.assign(static_cast<size_t>(last) + 1, absent);
    data.secondBank = data.firstBank;
    for (int number : FighterSpriteNumbers()) {
        const Canvas canvas = DrawFighter(*PoseForSprite(number));
        data.firstBank[static_cast<size_t>(number)] = RunLengthFrame(canvas);
        data.secondBank[static_cast<size_t>(number)] = RunLengthFrame(canvas.Mirrored());
    }
    // Both banks carry the scene, so each is complete on its own; the game draws the first's.
    data.firstBank[kBackgroundSprite] = SceneFrame();
    data.secondBank[kBackgroundSprite] = SceneFrame();
    data.firstPalette = FighterPalette(FirstFighterColours());
    data.secondPalette = FighterPalette(SecondFighterColours());
    data.background = DrawBackground();
    data.music = ComposeTheme();
    data.effects = SynthesiseSoundEffects();
    return data;
}

std::vector<GameFile> EncodeGameFiles(const GameData &data)
{
    return {
        { "GRUNDA.SPR", WriteSpr(data.firstBank) },
        { "GRUNDA.PAL", WritePal({ data.firstPalette }) },
        { "GRUNDAB.SPR", WriteSpr(data.secondBank) },
        { "GRUNDAB.PAL", WritePal({ data.secondPalette }) },
        { kBackgroundFile, WriteGif(data.background) },
        { "TEMA1.XM", WriteXm(data.music) },
    };
}

} // namespace tarn::assetgen
