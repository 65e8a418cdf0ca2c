// key_recording_test.cpp -- key snapshots written per Poll and read back per Poll
#include "app/key_recording.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>

namespace tarn {
namespace {

// Each Poll yields the next scripted set of keys, and none once the script runs out.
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
    // Masks the code to its low eight bits, as the keyboard device does.
    int IsKeyDown(uint32_t code) const override { return down.count(code & 255) ? 1 : 0; }
};

std::string TempPath(const char *name) { return ::testing::TempDir() + name; }

TEST(KeyRecording, AReplayReadsWhatWasRecordedThenEscape)
{
    ScriptedKeys keys;
    // Covers an empty snapshot, one key, two keys together and Escape.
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
    // One Poll beyond the recorded snapshots.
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
    // The demo takes its keys from the recording and only Escape from the keyboard.
    ReplayWithEscape demo(recorded, keyboard);
    demo.Poll();
    EXPECT_EQ(demo.IsKeyDown(77), 1);
    EXPECT_EQ(demo.IsKeyDown(32), 0);
    // On the first Poll the keyboard holds only 32, which the demo ignores.
    EXPECT_EQ(demo.IsKeyDown(1), 0);
    demo.Poll();
    EXPECT_EQ(demo.IsKeyDown(1), 1);
    EXPECT_EQ(demo.IsKeyDown(32), 0);
}

// A match with rounds or the computer names its settings on the second line; recordings without
// that line (every recording made before, the shipped demo among them) read as before.
TEST(KeyRecording, TheMatchsSettingsTravelWithTheRecording)
{
    ScriptedKeys keys;
    keys.polls = { { 77 }, {} };
    RecordedMatch match;
    match.rounds = 5;
    match.computer[1] = true;
    match.level[1] = 3;
    // The seed is larger than 2^32 = 4294967296, so all 64 bits must make the round trip.
    match.seed = 1234567890123ull;
    const std::string path = TempPath("tarn_match.rec");
    {
        KeyRecorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.Create(path, error, &match)) << error;
        recorder.Attach(keys);
        recorder.Poll();
        recorder.Poll();
    }
    KeyReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(path, error)) << error;
    ASSERT_TRUE(replay.hasMatch);
    EXPECT_EQ(replay.match.rounds, 5);
    EXPECT_FALSE(replay.match.computer[0]);
    EXPECT_TRUE(replay.match.computer[1]);
    EXPECT_EQ(replay.match.level[1], 3);
    EXPECT_EQ(replay.match.seed, 1234567890123ull);
    // Attract mode was never set, so it reads back as off.
    EXPECT_FALSE(replay.match.attract);
    replay.Poll();
    EXPECT_EQ(replay.IsKeyDown(77), 1) << "the first snapshot is the first Poll's";

    // A training session adds its dummy and refill; a line with anything else after them is refused.
    for (const bool refill : { true, false }) {
        RecordedMatch training;
        training.training = true;
        training.dummy = 4;
        training.refill = refill;
        training.level[1] = 1;
        RecordedMatch read;
        ASSERT_TRUE(ParseRecordedMatch(FormatRecordedMatch(training), read)) << FormatRecordedMatch(training);
        EXPECT_TRUE(read.training);
        EXPECT_EQ(read.dummy, 4);
        EXPECT_EQ(read.refill, refill);
        EXPECT_EQ(read.level[1], 1);
        // One trailing token after a valid line is enough to refuse it.
        EXPECT_FALSE(ParseRecordedMatch(FormatRecordedMatch(training) + " 7", read));
    }
    RecordedMatch read;
    EXPECT_FALSE(
        ParseRecordedMatch("match rounds 1 computer 0 0 level 2 2 seed 1 attract 0 training 9 refill 1", read));
    EXPECT_FALSE(ParseRecordedMatch("match rounds 1 computer 0 0 level 2 2 seed 1 attract 0 training 1", read));
    EXPECT_FALSE(ParseRecordedMatch("match rounds 1 computer 0 0 level 2 2 seed 1 attract 0 trainer 1 refill 1", read));

    // A file with the header, one line of scan codes and a '-' line, with no match line.
    std::ofstream(path) << "tarnholme keys 1\n77\n-\n";
    KeyReplay old;
    ASSERT_TRUE(old.Load(path, error)) << error;
    EXPECT_FALSE(old.hasMatch);
    old.Poll();
    EXPECT_EQ(old.IsKeyDown(77), 1);
    std::remove(path.c_str());
}

// In attract mode any key on the keyboard ends it: every key reads as Escape.
TEST(KeyRecording, AnyKeyEndsAttractMode)
{
    ScriptedKeys keyboard;
    keyboard.polls = { {}, { 32 } };
    AnyKeyEndsAttract keys(keyboard);
    // Nothing is pressed on the first Poll, so Escape reads as up.
    keys.Poll();
    EXPECT_EQ(keys.IsKeyDown(kDikEscape), 0);
    keys.Poll();
    EXPECT_EQ(keys.IsKeyDown(kDikEscape), 1);
    // The key actually pressed reads only as Escape, never as itself.
    EXPECT_EQ(keys.IsKeyDown(32), 0);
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
        { "tarnholme keys 1\nmatch rounds 2 computer 0 1 level 2 2 seed 1 attract 0\n", "line 2: expected 'match" },
        { "tarnholme keys 1\nmatch rounds 3 computer 0 1 level 2 2 seed 1\n", "line 2: expected 'match" },
        { "tarnholme keys 1\n-\nmatch rounds 3 computer 0 1 level 2 2 seed 1 attract 0\n", "line 3: expected" },
    };
    const std::string path = TempPath("tarn_bad.rec");
    for (const auto &c : cases) {
        std::ofstream(path) << c.text;
        KeyReplay replay;
        std::string error;
        EXPECT_FALSE(replay.Load(path, error)) << c.text;
        // The message only needs to contain the expected text, so line numbers and prefixes are
        // checked without pinning the full wording.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::remove(path.c_str());
}

} // namespace
} // namespace tarn
