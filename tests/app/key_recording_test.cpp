// key_recording_test.cpp -- key snapshots written per Poll and read back per Poll
#include "app/key_recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace tarn {
namespace {

struct ScriptedKeys : KeyInput {
    std::vector<std::set<uint32_t>> polls;
    size_t at = 0;
    std::set<uint32_t> down;
    int Open() override { return 1; }
    int Poll() override
    {
        down = at < polls.size() ? polls[at++] : std::set<uint32_t> {};
        return 1;
    }
    int IsKeyDown(uint32_t code) const override { return down.count(code & 255) ? 1 : 0; }
};

std::string TempPath(const char *name) { return ::testing::TempDir() + name; }

TEST(KeyRecording, AReplayReadsWhatWasRecordedThenEscape)
{
    ScriptedKeys keys;
    keys.polls = { {}, { 77 }, { 77, 210 }, { 1 } };
    const std::string path = TempPath("tarn_keys.rec");
    {
        KeyRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Create(path, error)) << error;
        recorder.Attach(keys);
        for (size_t i = 0; i < keys.polls.size(); ++i)
            recorder.Poll();
    }
    KeyReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(path, error)) << error;
    for (const auto &expected : keys.polls) {
        replay.Poll();
        for (uint32_t code = 0; code < 256; ++code)
            ASSERT_EQ(replay.IsKeyDown(code), expected.count(code) ? 1 : 0) << "code " << code;
    }
    replay.Poll();
    EXPECT_EQ(replay.IsKeyDown(1), 1) << "past the end Escape is down";
    std::remove(path.c_str());
}

// The demo reads its keys from the replay; of the keyboard only Escape counts, so a player can
// end it early without steering the fighters.
TEST(KeyRecording, ADemoTakesOnlyEscapeFromTheKeyboard)
{
    ScriptedKeys recorded, keyboard;
    recorded.polls = { { 77 }, { 77 } };
    keyboard.polls = { { 32 }, { 32, 1 } };
    ReplayWithEscape demo(recorded, keyboard);
    demo.Poll();
    EXPECT_EQ(demo.IsKeyDown(77), 1);
    EXPECT_EQ(demo.IsKeyDown(32), 0);
    EXPECT_EQ(demo.IsKeyDown(1), 0);
    demo.Poll();
    EXPECT_EQ(demo.IsKeyDown(1), 1);
    EXPECT_EQ(demo.IsKeyDown(32), 0);
}

TEST(KeyRecording, MalformedRecordingsAreRefused)
{
    const struct {
        const char *text;
        const char *message;
    } cases[] = {
        { "", "is not a tarnholme key recording" },
        { "tarnholme keys 2\n-\n", "is not a tarnholme key recording" },
        { "tarnholme keys 1\n-\n77 x\n", "line 3: expected scan codes or '-'" },
        { "tarnholme keys 1\n256\n", "line 2: expected scan codes or '-'" },
        { "tarnholme keys 1\n77 \n", "line 2: expected scan codes or '-'" },
        { "tarnholme keys 1\n\n", "line 2: expected scan codes or '-'" },
    };
    const std::string path = TempPath("tarn_bad.rec");
    for (const auto &c : cases) {
        std::ofstream(path) << c.text;
        KeyReplay replay;
        std::string error;
        EXPECT_FALSE(replay.Load(path, error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::remove(path.c_str());
}

} // namespace
} // namespace tarn
