// training_overlay_test.cpp -- the hit areas on screen are the collision masks, on the strike frames
// of a real session with the generated fighters
#include "app/match_setup.h"
#include "app/shell.h"
#include "engine/display/display.h"
#include "engine/render/sprite_collision.h"
#include "formats/fnv_hash.h"
#include "game/engine_actions.h"
#include "game/state_checksum.h"
#include "game/training_overlay.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

namespace tarn {
namespace {

constexpr int32_t kWidth = 320, kHeight = 200;

// A frame's opaque cells placed on the screen, decoded from its run-length stream here: a skip
// count, a copy count and that many cells, runs going on across rows, counts of one byte below 128
// and else two.
std::vector<bool> DecodeMask(const SpriteBank &bank, int32_t sprite, int32_t x, int32_t y)
{
    std::vector<bool> mask(kWidth * kHeight, false);
    const SpriteFrame *frame = bank.FindFrame(static_cast<uint32_t>(sprite));
    if (!frame || !frame->runLength)
        return mask;
    const uint8_t *p = frame->pixels;
    auto count = [&p] {
        const uint32_t first = *p++;
        return first < 0x80 ? first : ((first & 0x7F) << 8) | *p++;
    };
    const uint64_t cells = uint64_t { frame->width } * frame->height;
    uint64_t at = 0;
    while (at < cells) {
        at += count();
        if (at >= cells)
            break;
        const uint32_t copy = count();
        for (uint32_t i = 0; i < copy; ++i, ++at) {
            const int32_t sx = x + static_cast<int32_t>(at % frame->width);
            const int32_t sy = y + static_cast<int32_t>(at / frame->width);
            if (sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight)
                mask[static_cast<size_t>(sy * kWidth + sx)] = true;
        }
        p += size_t { copy } * frame->cellBytes;
    }
    return mask;
}

struct Banks : ::testing::Test {
    HeadlessPlatform platform;
    DisplayState display;
    SpriteBank banks[2];

    void SetUp() override
    {
        const std::filesystem::path data = TARN_BUILD_DATA_DIR;
        if (!std::filesystem::exists(data / "GRUNDA.SPR"))
            GTEST_SKIP() << "the generated data is not built";
        ASSERT_EQ(InitDisplay(display, { platform.clock, platform.presenter }, nullptr), 1);
        ASSERT_EQ(SetVideoMode(display, kWidth, kHeight, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(display, 12, nullptr, nullptr), 1);
        banks[0].Load(display, (data / "GRUNDA.SPR").c_str());
        banks[1].Load(display, (data / "GRUNDAB.SPR").c_str());
        ASSERT_EQ(banks[0].error, SpriteBankError::None);
        ASSERT_EQ(banks[1].error, SpriteBankError::None);
    }
    void TearDown() override
    {
        for (SpriteBank &bank : banks)
            bank.Free();
        ShutdownDisplay(display);
    }

    // The screen after the hit areas alone are drawn on black.
    std::vector<uint16_t> DrawOnBlack(const GameState &state, const CollisionProbe &probe)
    {
        ClearDrawingSurface(display);
        DrawHitAreas(display, banks, state, probe);
        uint8_t *memory = nullptr;
        int32_t pitch = 0;
        EXPECT_EQ(GetDrawingMemory(display, memory, pitch), 1);
        std::vector<uint16_t> pixels(kWidth * kHeight);
        for (int32_t y = 0; y < kHeight && memory; ++y)
            std::memcpy(&pixels[static_cast<size_t>(y * kWidth)], memory + y * pitch, kWidth * 2);
        return pixels;
    }
};

// Every pixel belongs to one of four classes (in neither mask, in one, in the other, in both); the
// picture is right when each class has one colour of its own and black is the class of neither.
void ExpectPictureOfMasks(
    const std::vector<uint16_t> &pixels, const std::vector<bool> &first, const std::vector<bool> &second)
{
    std::map<int, std::map<uint16_t, int>> colours;
    for (size_t i = 0; i < pixels.size(); ++i)
        ++colours[first[i] + 2 * second[i]][pixels[i]];
    for (const auto &[kind, seen] : colours)
        EXPECT_EQ(seen.size(), 1u) << "mask class " << kind << " shows " << seen.size() << " colours";
    ASSERT_TRUE(colours.count(0));
    EXPECT_EQ(colours[0].begin()->first, 0) << "outside the masks stays black";
    std::map<uint16_t, int> owners;
    for (const auto &[kind, seen] : colours)
        ++owners[seen.begin()->first];
    EXPECT_EQ(owners.size(), colours.size()) << "two mask classes share a colour";
}

bool Overlap(const std::vector<bool> &a, const std::vector<bool> &b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] && b[i])
            return true;
    return false;
}

class HeldKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    int IsKeyDown(uint32_t code) const override { return down[code & 255] ? 1 : 0; }
    bool down[256] = {};
};

// The dummy walks in while fighter 1 punches and kicks by turns: strikes that miss, then strikes
// that land. On each strike frame the picture is the two masks the collision test compared, the
// striker's in a colour of its own, and they overlap exactly when the blow landed.
TEST_F(Banks, OnStrikeFramesTheHitAreasAreTheMasksTheCollisionCompared)
{
    GameState state;
    state.inputEnabled = 1;
    TrainingSettings settings;
    settings.dummy = DummyAction::Walk;
    TrainingState training(settings);
    TrainingReadout readout;
    HeldKeys keys;
    CollisionActions collision(display, banks);
    int strikes = 0, landed = 0;
    for (int frame = 0; frame < 400; ++frame) {
        const uint32_t attack = (frame / 30) % 2 ? kFighterKeys[0].attack2 : kFighterKeys[0].attack1;
        keys.down[attack] = frame % 30 == 0;
        StepTraining(state, training, readout, keys, collision);
        keys.down[attack] = false;
        const CollisionProbe &probe = readout.probe;
        if (!probe.tested)
            continue;
        SCOPED_TRACE("frame " + std::to_string(frame));
        ++strikes;
        const std::vector<bool> striker = DecodeMask(
            banks[probe.striker], probe.frame[probe.striker], probe.x[probe.striker], probe.y[probe.striker]);
        const int other = 1 - probe.striker;
        const std::vector<bool> struck = DecodeMask(banks[other], probe.frame[other], probe.x[other], probe.y[other]);
        ExpectPictureOfMasks(DrawOnBlack(state, probe), striker, struck);
        EXPECT_EQ(Overlap(striker, struck), probe.touched);
        landed += probe.touched;
    }
    EXPECT_GE(strikes, 8);
    EXPECT_GT(landed, 0);
    EXPECT_LT(landed, strikes);
}

// Between strikes both fighters show, in one colour, the masks a strike would compare: their last
// drawn frames where they stand.
TEST_F(Banks, BetweenStrikesTheHitAreasAreBothFightersMasks)
{
    GameState state;
    state.fighters[0].frame = 31;
    state.fighters[0].x = 60;
    state.fighters[1].frame = 34;
    state.fighters[1].x = 110;
    const std::vector<bool> one = DecodeMask(banks[0], 31, 60, kGroundY);
    const std::vector<bool> two = DecodeMask(banks[1], 34, 110, kGroundY);
    ASSERT_TRUE(Overlap(one, two));
    const std::vector<uint16_t> pixels = DrawOnBlack(state, CollisionProbe {});
    std::vector<bool> either(one.size());
    for (size_t i = 0; i < one.size(); ++i)
        either[i] = one[i] || two[i];
    // One colour for both: where they overlap the colour is laid twice, a class of its own.
    std::vector<bool> both(one.size());
    for (size_t i = 0; i < one.size(); ++i)
        both[i] = one[i] && two[i];
    ExpectPictureOfMasks(pixels, either, both);
    const size_t onlyOne = static_cast<size_t>(std::find(one.begin(), one.end(), true) - one.begin());
    const size_t onlyTwo = static_cast<size_t>(std::find(two.begin(), two.end(), true) - two.begin());
    EXPECT_EQ(pixels[onlyOne], pixels[onlyTwo]);
}

// One training session through the shell and the game on the headless backend: each shown frame's
// state checksum and picture hash.
struct Session {
    std::vector<uint64_t> states, pictures;
};
Session PlayTraining(uint32_t overlays)
{
    HeadlessPlatform platform;
    Game game;
    Session run;
    platform.presenter.afterPresent = [&](uint64_t) {
        const HeadlessPresenter::Frame frame = platform.presenter.LastFrame();
        run.pictures.push_back(Fnv1a(frame.pixels.data(), frame.pixels.size()));
        run.states.push_back(GameStateChecksum(game.state));
    };
    KeyScript &script = platform.keyboard.script;
    // Walk in and strike, switch every overlay off and on, freeze and step, then leave.
    for (uint64_t frame = 250; frame < 520; frame += 18) {
        const uint8_t key = frame % 36 ? kFighterKeys[0].attack1 : kFighterKeys[0].attack2;
        script.Add(frame, key, true);
        script.Add(frame + 2, key, false);
    }
    script.Add(240, kFighterKeys[0].right, true);
    script.Add(300, kFighterKeys[0].right, false);
    const uint8_t switches[] = { kTrainHitAreas, kTrainInputs, kTrainDamage, kTrainFrameData, kTrainFreeze, kTrainStep,
        kTrainStep, kTrainResume, kTrainHitAreas, kTrainInputs, kTrainDamage, kTrainFrameData };
    for (size_t i = 0; i < std::size(switches); ++i) {
        script.Add(320 + 10 * i, switches[i], true);
        script.Add(322 + 10 * i, switches[i], false);
    }
    script.Add(560, kDikEscape, true);
    TrainingSettings settings;
    settings.dummy = DummyAction::Walk;
    settings.overlays = overlays;
    Shell shell(platform, game, TARN_BUILD_DATA_DIR);
    shell.rules = TrainingMatch(settings, 1).rules;
    EXPECT_EQ(shell.Run(), 0);
    return run;
}

TEST(TrainingOverlays, TheSameKeysGiveTheSameStatesWithAndWithoutOverlays)
{
    if (!std::filesystem::exists(std::filesystem::path(TARN_BUILD_DATA_DIR) / "GRUNDA.SPR"))
        GTEST_SKIP() << "the generated data is not built";
    const Session shown = PlayTraining(OVERLAY_ALL), hidden = PlayTraining(0);
    ASSERT_GE(shown.states.size(), 500u);
    EXPECT_EQ(shown.states, hidden.states);
    EXPECT_NE(shown.pictures, hidden.pictures) << "the overlays were never drawn";
    // The fight went on: the fighters' state moved in the frames the test looks at.
    EXPECT_NE(shown.states[260], shown.states[500]);
}

} // namespace
} // namespace tarn
