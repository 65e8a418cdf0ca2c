// game_data.cpp -- draws every fighter frame, mirrors it for the second bank, adds the scene
#include "tools/assetgen/game_data.h"

#include "engine/sound/voice_flags.h"
#include "formats/gif_writer.h"
#include "formats/sfx_writer.h"
#include "tools/assetgen/background.h"
#include "tools/assetgen/demo_fight.h"
#include "tools/assetgen/fighter_drawing.h"
#include "tools/assetgen/music.h"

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
    data.font = MakeFontBank();
    return data;
}

namespace {

// The effects as the bank's records: 16-bit samples, played once.
std::vector<SfxEffectSpec> EffectRecords(const std::vector<SoundEffect> &effects)
{
    std::vector<SfxEffectSpec> records;
    for (const SoundEffect &effect : effects) {
        SfxEffectSpec &record = records.emplace_back();
        record.rate = effect.rate;
        record.format = SAMPLE_16BIT;
        for (int16_t sample : effect.samples) {
            record.data.push_back(static_cast<uint8_t>(sample));
            record.data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(sample) >> 8));
        }
    }
    return records;
}

} // namespace

std::vector<GameFile> EncodeGameFiles(const GameData &data)
{
    return {
        { "GRUNDA.SPR", WriteSpr(data.firstBank) },
        { "GRUNDA.PAL", WritePal({ data.firstPalette }) },
        { "GRUNDAB.SPR", WriteSpr(data.secondBank) },
        { "GRUNDAB.PAL", WritePal({ data.secondPalette }) },
        { kBackgroundFile, WriteGif(data.background) },
        { "TEMA1.XM", WriteXm(data.music) },
        { "SFX.DAT", WriteSfx(EffectRecords(data.effects)) },
        { kDemoFile, WriteDemoRecording(DemoFightPolls()) },
        { "FONT.SPR", WriteSpr(data.font.frames) },
        { "FONT.PAL", WritePal({ data.font.palette }) },
    };
}

} // namespace tarn::assetgen
