// match_test.cpp -- whole matches through the shell on the headless backend with small test data
#include "app/key_recording.h"
#include "app/shell.h"
#include "formats/fnv_hash.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/match_data.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <thread>

namespace tarn {
namespace {

using test::MatchData;

constexpr uint8_t kRight1 = kDikNumpad6, kPunch1 = kDikInsert, kJump2 = kDikW, kKick2 = kDikCapital;
// The intro is over well before this frame.
constexpr uint64_t kPlayFrom = 80;

// One run of the program's shell and game, with what every presented frame showed.
struct Match {
    HeadlessPlatform platform;
    Game game;
    std::vector<uint64_t> hashes; // FNV-1a of frame 1, 2, ...
    std::vector<GameState> states; // the game's state as each frame was shown
    std::set<uint64_t> keep; // frames to keep whole
    std::map<uint64_t, HeadlessPresenter::Frame> kept;
    std::function<KeyInput &(KeyInput &)> keyWrapper;

    Match()
    {
        platform.presenter.afterPresent = [this](uint64_t count) {
            HeadlessPresenter::Frame frame = platform.presenter.LastFrame();
            hashes.push_back(Fnv1a(frame.pixels.data(), frame.pixels.size()));
            states.push_back(game.state);
            if (keep.count(count))
                kept[count] = std::move(frame);
        };
    }

    void Key(uint64_t frame, uint8_t code, bool down) { platform.keyboard.script.Add(frame, code, down); }

    int Run(const std::string &dataDir)
    {
        Shell shell(platform, game, dataDir);
        shell.keyWrapper = keyWrapper;
        return shell.Run();
    }

    // Runs the game on a thread of its own until it has held its last picture for five virtual
    // seconds (the wait after a knock-out), then presses Escape, or closes the window.
    int RunUntilTheWaitThenEscape(const std::string &dataDir, bool closeInstead = false)
    {
        int result = -1;
        std::thread game([&] { result = Run(dataDir); });
        bool holding = false;
        uint32_t since = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!platform.presenter.Holding()) {
                holding = false;
            } else if (!holding) {
                holding = true;
                since = platform.clock.Peek();
            } else if (platform.clock.Peek() - since >= 5000) {
                break;
            }
        }
        waitedMs = platform.clock.Peek() - since;
        if (closeInstead)
            platform.window.PostMessage({ Msg::Close, 0, 0 });
        else
            platform.keyboard.SetKey(kDikEscape, true);
        game.join();
        return result;
    }

    // The first frame (counted from 1) whose state passes `test`; 0 when none does.
    uint64_t FirstFrame(const std::function<bool(const GameState &)> &test) const
    {
        for (size_t i = 0; i < states.size(); ++i)
            if (test(states[i]))
                return i + 1;
        return 0;
    }

    uint32_t waitedMs = 0;
};

// Where a channel of the played sound sits above a threshold: the sample index each burst starts
// at, and its sign.
struct Burst {
    size_t start;
    int sign;
};
std::vector<Burst> Bursts(const std::vector<uint8_t> &played, int channel)
{
    std::vector<Burst> bursts;
    bool inside = false;
    for (size_t i = 0; i + 3 < played.size(); i += 4) {
        const size_t at = i + 2 * static_cast<size_t>(channel);
        const int16_t v = static_cast<int16_t>(played[at] | (played[at + 1] << 8));
        const bool loud = v > 100 || v < -100;
        if (loud && !inside)
            bursts.push_back({ i / 4, v > 0 ? 1 : -1 });
        inside = loud;
    }
    return bursts;
}

struct WholeMatch : ::testing::Test {
    std::string dataDir;
    void SetUp() override
    {
        dataDir = test::WriteMatchData(::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Fighter 1 walks up to fighter 2 and punches until fighter 2 is knocked out.
    void PunchUntilTheKnockOut(Match &match)
    {
        match.Key(kPlayFrom, kRight1, true);
        match.Key(kPlayFrom + 50, kRight1, false);
        match.Key(kPlayFrom + 50, kPunch1, true);
        ASSERT_EQ(match.RunUntilTheWaitThenEscape(dataDir), 0);
    }
};

// Escape is not read while the music plays its first song position; held on, it ends the game on
// the first frame of the second position, before that frame is shown.
TEST_F(WholeMatch, EscapeHeldThroughTheIntroEndsTheGameWhenTheMusicMovesOn)
{
    Match free;
    free.Key(kPlayFrom, kDikEscape, true);
    ASSERT_EQ(free.Run(dataDir), 0);
    const uint64_t firstPlayed = free.FirstFrame([](const GameState &s) { return s.inputEnabled != 0; });
    const double introFrames = MatchData::kIntroSeconds * 1000 / 33;
    EXPECT_NEAR(static_cast<double>(firstPlayed), introFrames, 3.0);

    Match held;
    held.Key(5, kDikEscape, true);
    ASSERT_EQ(held.Run(dataDir), 0);
    EXPECT_EQ(held.platform.presenter.FrameCount(), firstPlayed - 1);
    EXPECT_EQ(held.game.framesPlayed, firstPlayed - 1);
    EXPECT_EQ(held.game.state.inputEnabled, 1);
    // Until then Escape changed nothing on screen.
    ASSERT_EQ(held.hashes.size(), firstPlayed - 1);
    EXPECT_TRUE(std::equal(held.hashes.begin(), held.hashes.end(), free.hashes.begin()));
}

// The 40th hit leaves fighter 2 with no health and knocks it out with effect 3 on its side, at
// the moment of fighter 1's strike sound; the knock-out runs 55 frames (the last one is not
// shown) and the game then waits for Escape however long it takes.
TEST_F(WholeMatch, TheFortiethHitKnocksOutAndTheGameWaitsForEscape)
{
    Match match;
    PunchUntilTheKnockOut(match);
    const uint64_t knockOut = match.FirstFrame([](const GameState &s) { return s.fighters[1].state == KnockedOut; });
    ASSERT_GT(knockOut, 1u);
    EXPECT_EQ(match.states[knockOut - 1].fighters[1].health, 0);
    EXPECT_EQ(match.states[knockOut - 2].fighters[1].health, 5);
    const uint64_t firstHit = match.FirstFrame([](const GameState &s) { return s.fighters[1].health < 200; });
    EXPECT_EQ(knockOut - firstHit, 39u * 23) << "one punch every 23 frames";

    EXPECT_EQ(match.game.framesPlayed, knockOut + 53);
    EXPECT_EQ(match.game.state.fighters[1].frameIndex, 55);
    EXPECT_EQ(match.game.state.fighters[1].state, KnockedOut);
    EXPECT_GE(match.waitedMs, 5000u) << "the wait after the knock-out ended by itself";

    // Every punch sounds on the left; the knock-out sounds once, on the right, with the 40th.
    const std::vector<uint8_t> played = match.platform.audio->Played();
    const std::vector<Burst> left = Bursts(played, 0), right = Bursts(played, 1);
    ASSERT_GE(left.size(), 40u);
    for (const Burst &burst : left)
        EXPECT_EQ(burst.sign, 1);
    ASSERT_EQ(right.size(), 1u);
    EXPECT_EQ(right[0].sign, -1);
    EXPECT_EQ(right[0].start, left[39].start);
}

// The bars: a translucent yellow backdrop of 100 × 15 with the health over it in the fighter's
// colour, health / 2 pixels wide. On the black scene the backdrop is a quarter of yellow.
TEST_F(WholeMatch, HealthBarsShowTheHealthOverTheBackdrop)
{
    constexpr uint32_t kRed = 0xF800, kBlue = 0x001F, kBackdrop = 0x39E0, kBlack = 0;
    // A first run finds the frames to look at; the same keys give the same frames again.
    Match scout;
    PunchUntilTheKnockOut(scout);
    const uint64_t firstHit = scout.FirstFrame([](const GameState &s) { return s.fighters[1].health < 200; });
    const uint64_t knockOut = scout.FirstFrame([](const GameState &s) { return s.fighters[1].state == KnockedOut; });
    ASSERT_GT(firstHit, 1u);
    ASSERT_GT(knockOut, 1u);
    Match match;
    match.keep = { firstHit - 1, firstHit, knockOut };
    PunchUntilTheKnockOut(match);

    // Fill columns per bar: coloured up to health / 2, backdrop after it.
    const struct {
        uint64_t frame;
        int32_t health1, health2;
    } cases[] = { { firstHit - 1, 200, 200 }, { firstHit, 200, 195 }, { knockOut, 200, 0 } };
    for (const auto &c : cases) {
        ASSERT_EQ(match.kept.count(c.frame), 1u);
        const HeadlessPresenter::Frame &frame = match.kept[c.frame];
        ASSERT_EQ(match.states[c.frame - 1].fighters[1].health, c.health2);
        const struct {
            int left;
            int32_t health;
            uint32_t colour;
        } bars[] = { { 30, c.health1, kRed }, { 190, c.health2, kBlue } };
        for (const auto &bar : bars) {
            for (int y = 29; y <= 45; ++y) {
                for (int x = bar.left - 1; x <= bar.left + 100; ++x) {
                    uint32_t expected = kBlack;
                    if (y >= 30 && y < 45 && x >= bar.left && x < bar.left + 100)
                        expected = x < bar.left + bar.health / 2 ? bar.colour : kBackdrop;
                    ASSERT_EQ(frame.PixelAt(x, y), expected)
                        << "frame " << c.frame << " at (" << x << ", " << y << "), health " << bar.health;
                }
            }
        }
    }
}

// Keys that walk fighter 1 up to fighter 2 and then punch for ever, and never Escape.
struct PunchForEver final : KeyInput {
    int polls = 0;
    int Open() override { return 1; }
    int Poll() override
    {
        ++polls;
        return 1;
    }
    int IsKeyDown(uint32_t code) const override { return code == (polls < 50 ? kRight1 : kPunch1) ? 1 : 0; }
};

// Without a keyboard device Escape never comes; closing the window still ends the wait after the
// knock-out, and the program.
TEST_F(WholeMatch, WithoutAKeyboardClosingTheWindowEndsTheWaitAfterAKnockOut)
{
    Match match;
    match.platform.keyboard.failCreate = true;
    PunchForEver keys;
    match.keyWrapper = [&keys](KeyInput &) -> KeyInput & { return keys; };
    ASSERT_EQ(match.RunUntilTheWaitThenEscape(dataDir, true), 0);
    EXPECT_EQ(match.game.state.fighters[1].state, KnockedOut);
    EXPECT_GE(match.waitedMs, 5000u);
}

// A punch far out of reach hurts nobody and still sounds, on fighter 1's side.
TEST_F(WholeMatch, AMissedPunchStillPlaysItsSound)
{
    Match match;
    match.Key(kPlayFrom, kPunch1, true);
    match.Key(kPlayFrom + 2, kPunch1, false);
    match.Key(kPlayFrom + 40, kDikEscape, true);
    ASSERT_EQ(match.Run(dataDir), 0);
    EXPECT_EQ(match.game.state.fighters[1].health, 200);
    EXPECT_EQ(match.game.state.fighters[1].state, Idle);
    const std::vector<uint8_t> played = match.platform.audio->Played();
    const std::vector<Burst> left = Bursts(played, 0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].sign, 1);
    EXPECT_TRUE(Bursts(played, 1).empty());
}

// A match recorded on the headless backend plays back frame for frame.
TEST_F(WholeMatch, AReplayShowsTheRecordedMatchFrameForFrame)
{
    const std::string recording = dataDir + "match.keys";
    Match recorded;
    KeyRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.Create(recording, error)) << error;
    recorded.keyWrapper = [&recorder](KeyInput &keyboard) -> KeyInput & {
        recorder.Attach(keyboard);
        return recorder;
    };
    recorded.Key(kPlayFrom, kRight1, true);
    recorded.Key(kPlayFrom + 30, kJump2, true);
    recorded.Key(kPlayFrom + 34, kJump2, false);
    recorded.Key(kPlayFrom + 50, kRight1, false);
    recorded.Key(kPlayFrom + 50, kPunch1, true);
    recorded.Key(kPlayFrom + 50, kKick2, true);
    recorded.Key(kPlayFrom + 150, kDikEscape, true);
    ASSERT_EQ(recorded.Run(dataDir), 0); // the recorder writes each line through

    Match replayed;
    KeyReplay replay;
    ASSERT_TRUE(replay.Load(recording, error)) << error;
    replayed.keyWrapper = [&replay](KeyInput &) -> KeyInput & { return replay; };
    ASSERT_EQ(replayed.Run(dataDir), 0);

    EXPECT_EQ(replayed.hashes, recorded.hashes);
    EXPECT_GT(std::set<uint64_t>(recorded.hashes.begin(), recorded.hashes.end()).size(), 50u);
    EXPECT_LT(recorded.game.state.fighters[0].health + recorded.game.state.fighters[1].health, 400)
        << "blows were struck";
    EXPECT_EQ(replayed.platform.audio->Played(), recorded.platform.audio->Played());
}

} // namespace
} // namespace tarn
