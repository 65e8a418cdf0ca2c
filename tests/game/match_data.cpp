// match_data.cpp -- writes the small match data with the format writers
#include "tests/game/match_data.h"

#include "engine/sound/voice_flags.h"
#include "formats/sfx_writer.h"
#include "formats/spr_writer.h"
#include "formats/xm_writer.h"
#include "tests/image/bank_files.h"

#include <unistd.h>

namespace tarn::test {

namespace {

constexpr int kLastSprite = 50;
constexpr int kSceneSprite = 24;
constexpr size_t kColours = 64;

// Sprite n is a block of colour n + 1, so every sprite shows in the frame hashes.
SprFrameSpec Block(int sprite)
{
    SprFrameSpec frame;
    frame.width = frame.height = MatchData::kBlock;
    frame.cells.assign(static_cast<size_t>(MatchData::kBlock) * MatchData::kBlock, sprite + 1);
    return frame;
}

// 640 × 200: black, with a stripe every 40 columns along the bottom so that scrolling shows.
SprFrameSpec Scene()
{
    SprFrameSpec frame;
    frame.width = 640;
    frame.height = 200;
    frame.cells.assign(size_t { 640 } * 200, 0);
    for (int y = MatchData::kStripesTop; y < 200; ++y)
        for (int x = 0; x < 640; ++x)
            frame.cells[static_cast<size_t>(y) * 640 + x] = 60 + (x / 40) % 4;
    return frame;
}

std::vector<uint8_t> Bank(bool withScene)
{
    SprFrameSpec absent;
    absent.present = false;
    std::vector<SprFrameSpec> frames(kLastSprite + 1, absent);
    for (int sprite = 0; sprite <= kLastSprite; ++sprite)
        frames[static_cast<size_t>(sprite)] = Block(sprite);
    if (withScene)
        frames[kSceneSprite] = Scene();
    return WriteSpr(frames);
}

std::vector<uint8_t> Palette(uint32_t seed)
{
    PaletteSpec palette;
    palette.colours = TestColours(kColours, seed);
    palette.colours[0] = { 0, 0, 0 };
    return WritePal({ palette });
}

// Two patterns of 16 empty rows at speed 6 and 125 BPM; the song loops back past the first.
std::vector<uint8_t> Module()
{
    XmModuleSpec module;
    module.name = "match test";
    module.channels = 2;
    module.restart = 1;
    module.orders = { 0, 1 };
    module.patterns.resize(2);
    for (XmPatternSpec &pattern : module.patterns)
        pattern.rows = 16;
    XmInstrumentSpec &instrument = module.instruments.emplace_back();
    instrument.name = "unused";
    XmSampleSpec &sample = instrument.samples.emplace_back();
    sample.data.assign(64, 0);
    return WriteXm(module);
}

// Effect 0 is never played; 1 and 2 are the strikes, 3 the knock-out; a tenth of a second each.
std::vector<uint8_t> Effects()
{
    std::vector<SfxEffectSpec> effects(4);
    const int16_t levels[4] = { 0, MatchData::kStrikeLevel, MatchData::kStrikeLevel, MatchData::kKnockOutLevel };
    for (size_t i = 0; i < effects.size(); ++i) {
        effects[i].format = SAMPLE_16BIT;
        for (int n = 0; n < 2205; ++n) {
            effects[i].data.push_back(static_cast<uint8_t>(levels[i]));
            effects[i].data.push_back(static_cast<uint8_t>(static_cast<uint16_t>(levels[i]) >> 8));
        }
    }
    return WriteSfx(effects);
}

} // namespace

std::string WriteMatchData(const std::string &name)
{
    const std::string folder = BankFolder(name + "_" + std::to_string(::getpid()));
    WriteBytes(folder + "GRUNDA.SPR", Bank(true));
    WriteBytes(folder + "GRUNDA.PAL", Palette(1));
    WriteBytes(folder + "GRUNDAB.SPR", Bank(false));
    WriteBytes(folder + "GRUNDAB.PAL", Palette(2));
    WriteBytes(folder + "TEMA1.XM", Module());
    WriteBytes(folder + "SFX.DAT", Effects());
    return folder;
}

} // namespace tarn::test
