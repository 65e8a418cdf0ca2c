// game_data_load_test.cpp -- the generated game data loads in the engine and plays as the game needs
#include "engine/image/sprite_bank.h"
#include "engine/music/sfx_bank.h"
#include "engine/music/xm_loader.h"
#include "engine/music/xm_mixing.h"
#include "engine/music/xm_player.h"
#include "engine/render/sprite_collision.h"
#include "engine/sound/mixer.h"
#include "tests/display/display_fixture.h"
#include "tests/image/bank_files.h"
#include "tools/assetgen/game_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <unistd.h>

namespace tarn {
namespace {

// Writes the generated files once into a folder of this process's own: CTest runs the cases of
// this file as separate processes side by side.
const std::string &DataFolder()
{
    static const std::string folder = [] {
        const std::string path = test::BankFolder("generated_game_data_" + std::to_string(::getpid()));
        for (const assetgen::GameFile &file : assetgen::EncodeGameFiles(assetgen::MakeGameData()))
            test::WriteBytes(path + file.name, file.bytes);
        return path;
    }();
    return folder;
}

struct GeneratedBanks : DisplayFixture {
    SpriteBank banks[2];
    void SetUp() override
    {
        ASSERT_TRUE(SetUpDisplay());
        banks[0].Load(display, (DataFolder() + "GRUNDA.SPR").c_str());
        banks[1].Load(display, (DataFolder() + "GRUNDAB.SPR").c_str());
    }
    // The question the game asks at a strike: fighter 1's frame first, on fighter 1's bank.
    bool Touch(int32_t frame1, int32_t x1, int32_t frame2, int32_t x2)
    {
        return FramesCollide(display, banks[0], frame1, x1, 80, frame2, x2, 80, banks[1], 0, 0, 0, 0) != 0;
    }
};

TEST_F(GeneratedBanks, LoadWithoutRefusalAndHoldEveryFrameTheGameDraws)
{
    for (const SpriteBank &bank : banks) {
        EXPECT_EQ(bank.error, SpriteBankError::None);
        EXPECT_EQ(bank.refusedFrames, 0u);
        for (uint32_t frame : { 0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14, 15, 16, 17, 25, 26, 27, 28, 29, 30, 31, 32,
                 33, 34, 35, 36, 37, 45, 46, 47, 48, 49, 50 })
            EXPECT_NE(bank.FindFrame(frame), nullptr) << "frame " << frame;
    }
    ASSERT_NE(banks[0].FindFrame(24), nullptr);
    EXPECT_EQ(banks[0].pictureCount, 1u);
    EXPECT_NE(banks[0].pictureSurfaces[0], nullptr) << "the scene became a surface";
}

// At the closest the walk allows (20 pixels between the frames' left edges) the bodies stay apart
// and both strikes land, from either side; far away they miss.
TEST_F(GeneratedBanks, StrikesReachACloseOpponentAndBodiesDoNotTouch)
{
    constexpr int32_t kPunch = 31, kKick = 26, kIdle = 9, kWalk = 4;
    EXPECT_FALSE(Touch(kIdle, 0, kIdle, 20));
    EXPECT_FALSE(Touch(kWalk, 0, kWalk, 20));
    EXPECT_TRUE(Touch(kPunch, 0, kIdle, 20));
    EXPECT_TRUE(Touch(kKick, 0, kWalk, 20));
    EXPECT_TRUE(Touch(kIdle, 0, kPunch, 20));
    EXPECT_TRUE(Touch(kWalk, 0, kKick, 20));
    EXPECT_FALSE(Touch(kPunch, 0, kIdle, 60));
    EXPECT_FALSE(Touch(kIdle, 0, kKick, 60));
}

TEST(GeneratedMusic, LoadsAndLeavesItsIntroAfterFiveToTenSeconds)
{
    constexpr uint32_t kRate = 44100, kBlockBytes = 11024;
    std::vector<uint8_t> block(kBlockBytes);
    Mixer mixer(3, kRate, 32, block.data(), kBlockBytes);
    XmModule module;
    XmError error {};
    ASSERT_EQ(XmLoadFile((DataFolder() + "TEMA1.XM").c_str(), module, &error), 1) << DescribeXmError(error);
    const int32_t slot = AttachPlayer(mixer, module);
    ASSERT_GE(slot, 0);
    uint64_t frames = 0;
    uint32_t position = 0, pattern = 0, row = 0;
    while (position == 0 && frames < 20ull * kRate) {
        mixer.MixBlock();
        frames += kBlockBytes / 4;
        GetPlayerPosition(module, position, pattern, row);
    }
    const double seconds = static_cast<double>(frames) / kRate;
    EXPECT_GE(seconds, 5.0);
    EXPECT_LE(seconds, 10.0 + 1.0 / 16);
    XmFree(module);
}

// The match's four effects, then the menus' three.
TEST(GeneratedEffects, TheBankHoldsTheSevenEffectsTheGamePlays)
{
    std::string reason;
    const std::unique_ptr<SfxBank> bank = ReadSfxBank(DataFolder() + "SFX.DAT", reason);
    ASSERT_NE(bank, nullptr) << reason;
    SampleRecord record {};
    for (int32_t effect = 0; effect < 7; ++effect)
        EXPECT_TRUE(bank->Effect(effect, record)) << "effect " << effect;
    EXPECT_FALSE(bank->Effect(7, record));
}

} // namespace
} // namespace tarn
