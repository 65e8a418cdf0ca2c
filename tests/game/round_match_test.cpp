// round_match_test.cpp -- rounds around the match on the headless backend: a knock-out, a time-out,
// a draw, the banners, a rematch, and the computer playing the same fight from the same seed
#include "app/shell.h"
#include "formats/fnv_hash.h"
#include "game/banner_text.h"
#include "game/computer_player.h"
#include "game/font_layout.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "tests/game/match_data.h"
#include "tests/image/bank_files.h"
#include "tools/assetgen/banner_font.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

namespace tarn {
namespace {

constexpr uint8_t kRight1 = kDikNumpad6, kLeft1 = kDikNumpad4, kPunch1 = kDikInsert, kKick1 = kDikDelete;
// The small data's intro is over, and the first round's announcement with it, before this frame.
constexpr uint64_t kPlayFrom = 80;
constexpr uint64_t kTimeOutFrame = kPlayFrom + kRoundFrames; // the first round has ended by then

// One run with rounds: the game's state and the match's progress as each frame was shown.
struct RoundRun {
    HeadlessPlatform platform;
    Game game;
    MatchRules rules;
    std::vector<GameState> states;
    std::vector<MatchProgress> progress;
    std::vector<uint64_t> hashes;
    std::vector<HeadlessPresenter::Frame> frames; // kept when `keepFrames`
    bool keepFrames = false;
    std::function<KeyInput &(KeyInput &)> keyWrapper;

    RoundRun()
    {
        rules.rounded = true;
        rules.rounds = 3;
        platform.presenter.afterPresent = [this](uint64_t) {
            states.push_back(game.state);
            progress.push_back(game.progress);
            HeadlessPresenter::Frame frame = platform.presenter.LastFrame();
            hashes.push_back(Fnv1a(frame.pixels.data(), frame.pixels.size()));
            if (keepFrames)
                frames.push_back(std::move(frame));
        };
    }
    void Key(uint64_t frame, uint8_t code, bool down) { platform.keyboard.script.Add(frame, code, down); }
    int Run(const std::string &dataDir)
    {
        Shell shell(platform, game, dataDir);
        shell.rules = rules;
        shell.keyWrapper = keyWrapper;
        return shell.Run();
    }
    // The first frame (from 0) at or after `from` whose progress passes `test`; -1 when none does.
    int64_t Find(const std::function<bool(const MatchProgress &)> &test, size_t from = 0) const
    {
        for (size_t i = from; i < progress.size(); ++i)
            if (test(progress[i]))
                return static_cast<int64_t>(i);
        return -1;
    }
};

struct RoundMatch : ::testing::Test {
    std::string dataDir;
    void SetUp() override
    {
        dataDir = test::WriteMatchData(::testing::UnitTest::GetInstance()->current_test_info()->name());
        const assetgen::FontBank font = assetgen::MakeFontBank();
        test::WriteBytes(dataDir + kFontBankFile, WriteSpr(font.frames));
        test::WriteBytes(dataDir + "FONT.PAL", WritePal({ font.palette }));
    }

    // Fighter 1 walks up to fighter 2 and punches until fighter 2 is knocked out.
    static void PunchToAKnockOut(RoundRun &run)
    {
        run.Key(kPlayFrom, kRight1, true);
        run.Key(kPlayFrom + 50, kRight1, false);
        run.Key(kPlayFrom + 50, kPunch1, true);
    }
};

// Lit pixels in rows [top, bottom) between columns [left, right) of a frame.
int LitPixels(const HeadlessPresenter::Frame &frame, int left, int right, int top, int bottom)
{
    int lit = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            lit += (frame.pixels[static_cast<size_t>(y * frame.width + x) * 2]
                       | frame.pixels[static_cast<size_t>(y * frame.width + x) * 2 + 1])
                != 0;
    return lit;
}

// The pixels of rows [top, bottom) between columns [left, right) of a frame.
std::vector<uint8_t> Pixels(const HeadlessPresenter::Frame &frame, int left, int right, int top, int bottom)
{
    std::vector<uint8_t> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int b = 0; b < 2; ++b)
                pixels.push_back(frame.pixels[static_cast<size_t>(y * frame.width + x) * 2 + b]);
    return pixels;
}

// The knock-out ends the round once it has run its course; the winner is named and marked, and
// both fighters start the next round from their places with full health and a full clock.
TEST_F(RoundMatch, AKnockOutWinsTheRoundAndTheNextStartsFromTheirPlaces)
{
    RoundRun run;
    run.keepFrames = true;
    PunchToAKnockOut(run);
    run.Key(kPlayFrom + 1200, kPunch1, false);
    run.Key(kPlayFrom + 1300, kDikEscape, true);
    ASSERT_EQ(run.Run(dataDir), 0);

    const int64_t over = run.Find([](const MatchProgress &p) { return p.phase == RoundPhase::RoundOver; });
    ASSERT_GT(over, 0);
    const GameState &end = run.states[static_cast<size_t>(over)];
    EXPECT_EQ(end.fighters[1].health, 0);
    EXPECT_EQ(end.fighters[1].state, KnockedOut);
    EXPECT_EQ(end.fighters[1].frameIndex, 55) << "the knock-out ran its course";
    EXPECT_EQ(run.progress[static_cast<size_t>(over)].results[0], 0);
    EXPECT_EQ(run.progress[static_cast<size_t>(over)].wins[0], 1);
    EXPECT_GT(run.progress[static_cast<size_t>(over)].framesLeft, 0);
    // The picture holds still while the winner is named.
    EXPECT_EQ(run.hashes[static_cast<size_t>(over) + 1], run.hashes[static_cast<size_t>(over) + 60]);

    const int64_t next = run.Find([](const MatchProgress &p) { return p.round == 2; });
    ASSERT_GT(next, over);
    const MatchProgress &second = run.progress[static_cast<size_t>(next)];
    EXPECT_EQ(second.phase, RoundPhase::Announce);
    EXPECT_EQ(second.framesLeft, kRoundFrames);
    const GameState &fresh = run.states[static_cast<size_t>(next)];
    EXPECT_EQ(fresh.fighters[0].x, 0);
    EXPECT_EQ(fresh.fighters[1].x, 230);
    EXPECT_EQ(fresh.scrollX, -200);
    EXPECT_EQ(fresh.fighters[0].health, 200);
    EXPECT_EQ(fresh.fighters[1].health, 200);

    // "PLAYER 1 WINS", then "ROUND 2", drawn above the fighters on the black part of the scene;
    // a round won is a mark under fighter 1's bar.
    const int width = TextWidth("PLAYER 1 WINS", TextSize::Large);
    const auto &won = run.frames[static_cast<size_t>(over) + 1];
    EXPECT_GT(LitPixels(won, 160 - width / 2, 160 + width / 2, 62, 80), 400);
    EXPECT_EQ(LitPixels(won, 0, 160 - width / 2 - 1, 62, 80), 0);
    const auto &announced = run.frames[static_cast<size_t>(next)];
    EXPECT_GT(LitPixels(announced, 100, 220, 62, 80), 200);
    const auto &before = run.frames[static_cast<size_t>(over) - 100];
    EXPECT_NE(Pixels(before, 30, 40, 49, 58), Pixels(won, 30, 40, 49, 58)) << "fighter 1's first mark lit";
    EXPECT_EQ(Pixels(before, 281, 290, 49, 58), Pixels(won, 281, 290, 49, 58)) << "fighter 2's still open";
}

// With nobody at the keys the clock runs out with equal health: a draw, and no round won.
// With one punch landed before, the fighter with more health wins the time-out.
TEST_F(RoundMatch, TheClockEndsTheRoundMoreHealthWinsEqualHealthDraws)
{
    const struct {
        bool punch;
        int32_t winner;
        int32_t health[2];
    } cases[] = {
        { false, kDraw, { 200, 200 } },
        { true, 0, { 200, 195 } },
    };
    for (const auto &c : cases) {
        RoundRun run;
        if (c.punch) {
            run.Key(kPlayFrom, kRight1, true);
            run.Key(kPlayFrom + 50, kRight1, false);
            run.Key(kPlayFrom + 50, kPunch1, true);
            run.Key(kPlayFrom + 52, kPunch1, false);
            run.Key(kPlayFrom + 80, kLeft1, true);
            run.Key(kPlayFrom + 100, kLeft1, false);
        }
        run.Key(kTimeOutFrame + 100, kDikEscape, true);
        ASSERT_EQ(run.Run(dataDir), 0);
        const int64_t over = run.Find([](const MatchProgress &p) { return p.phase == RoundPhase::RoundOver; });
        ASSERT_GT(over, 0) << c.winner;
        const MatchProgress &p = run.progress[static_cast<size_t>(over)];
        EXPECT_EQ(p.framesLeft, 0);
        EXPECT_EQ(p.results[0], c.winner);
        EXPECT_EQ(p.wins[0] + p.wins[1], c.winner == kDraw ? 0 : 1);
        EXPECT_EQ(run.states[static_cast<size_t>(over)].fighters[0].health, c.health[0]);
        EXPECT_EQ(run.states[static_cast<size_t>(over)].fighters[1].health, c.health[1]);
        // The fight lasted exactly the round's 99 seconds (the first frame in the fight phase is
        // the last of the announcement, where "FIGHT" first shows).
        const int64_t fight = run.Find([](const MatchProgress &q) { return q.phase == RoundPhase::Fight; });
        EXPECT_EQ(over - fight, kRoundFrames);
    }
}

// After the match, an attack key pressed anew starts a rematch: the first round again, nothing
// won, full health. One held on from the fight does not; Escape leaves.
TEST_F(RoundMatch, AnAttackKeyAfterTheMatchStartsARematch)
{
    RoundRun run;
    run.rules.rounds = 1;
    PunchToAKnockOut(run);
    run.Key(kPlayFrom + 1300, kPunch1, false);
    run.Key(kPlayFrom + 1310, kKick1, true);
    run.Key(kPlayFrom + 1320, kKick1, false);
    run.Key(kPlayFrom + 1400, kDikEscape, true);
    ASSERT_EQ(run.Run(dataDir), 0);

    const int64_t over = run.Find([](const MatchProgress &p) { return p.phase == RoundPhase::MatchOver; });
    ASSERT_GT(over, 0);
    EXPECT_EQ(run.progress[static_cast<size_t>(over)].matchWinner, 0);
    const int64_t again = run.Find([](const MatchProgress &p) { return p.matchNumber == 1; });
    ASSERT_GT(again, over);
    // Key changes of frame n show first in frame n + 1 (index n).
    EXPECT_EQ(static_cast<uint64_t>(again), kPlayFrom + 1310) << "the held punch did not start it";
    const MatchProgress &p = run.progress[static_cast<size_t>(again)];
    EXPECT_EQ(p.round, 1);
    EXPECT_EQ(p.phase, RoundPhase::Announce);
    EXPECT_EQ(p.wins[0], 0);
    EXPECT_EQ(p.matchWinner, kUndecided);
    EXPECT_EQ(run.states[static_cast<size_t>(again)].fighters[1].health, 200);
    EXPECT_EQ(run.game.framesPlayed, kPlayFrom + 1400) << "Escape left on its frame";
}

// The computer against itself, twice with one seed and once with another, on the generated data:
// the same seed gives the same frames and the same sound, another seed another fight.
TEST(ComputerMatch, TheSameSeedPlaysTheSameFight)
{
    const std::string dataDir = std::string(TARN_BINARY_DIR) + "/data";
    if (!std::filesystem::exists(dataDir + "/TEMA1.XM"))
        GTEST_SKIP() << "no generated game data in " << dataDir;
    auto play = [&](uint64_t seed) {
        auto run = std::make_unique<RoundRun>();
        run->rules.computer[0] = run->rules.computer[1] = true;
        run->rules.attract = run->rules.singleMatch = true;
        run->platform.audio->keepPlayed = true;
        ComputerSettings settings;
        settings.plays[0] = settings.plays[1] = true;
        settings.level[0] = 3;
        settings.level[1] = 2;
        settings.seed = seed;
        auto computer = std::make_shared<std::optional<ComputerPlayer>>();
        RoundRun *r = run.get();
        run->keyWrapper = [r, computer, settings](KeyInput &keyboard) -> KeyInput & {
            return computer->emplace(keyboard, r->game.state, r->game.progress, settings);
        };
        EXPECT_EQ(run->Run(dataDir), 0);
        return run;
    };
    const auto first = play(7), second = play(7), other = play(8);
    ASSERT_GT(first->hashes.size(), 300u);
    EXPECT_NE(first->progress.back().matchWinner, kUndecided) << "the match was played to its end";
    EXPECT_EQ(first->hashes, second->hashes);
    EXPECT_EQ(first->platform.audio->Played(), second->platform.audio->Played());
    EXPECT_NE(first->hashes, other->hashes);
}

} // namespace
} // namespace tarn
