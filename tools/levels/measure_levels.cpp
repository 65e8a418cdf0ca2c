// measure_levels.cpp -- seeded matches against the computer, and the figures that say what each
// level is like: who wins, how long it lets an opening pass, whether it stays in the picture
#include "app/shell.h"
#include "game/computer_player.h"
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace tarn;

constexpr int32_t kStandingReach = 46; // both standing, a blow lands up to this gap
constexpr int32_t kCentre[2] = { 40, 64 }; // body centre from the frame's left edge

struct Outcome {
    int32_t winner = kUndecided; // 0, 1 or kDraw
    int32_t roundsPlayed = 0;
    int32_t longestOpening[2] = {}; // frames free and in reach without starting an attack
    int32_t framesOutside[2] = {}; // frames with the body centre outside the picture
    int32_t attacks[2] = {};
};

// One match of three rounds. `levels[f]` 0 for a person who holds punch from the start, else the
// computer's level for that fighter.
Outcome PlayMatch(const std::string &dataDir, const int32_t (&levels)[2], uint64_t seed)
{
    HeadlessPlatform platform;
    Game game;
    Shell shell(platform, game, dataDir);
    ComputerSettings settings;
    for (int f = 0; f < 2; ++f) {
        settings.plays[f] = levels[f] != 0;
        settings.level[f] = levels[f] != 0 ? levels[f] : 2;
        if (levels[f] == 0)
            platform.keyboard.script.Add(1, kFighterKeys[f].attack1, true);
    }
    settings.seed = seed;
    shell.rules.rounded = true;
    shell.rules.rounds = 3;
    shell.rules.computer[0] = settings.plays[0];
    shell.rules.computer[1] = settings.plays[1];
    // Attract mode's ending: the run stops after one match.
    shell.rules.attract = shell.rules.singleMatch = true;
    std::optional<ComputerPlayer> computer;
    shell.keyWrapper = [&](KeyInput &keyboard) -> KeyInput & {
        return computer.emplace(keyboard, game.state, game.progress, settings);
    };

    Outcome outcome;
    int32_t opening[2] = {};
    GameState before;
    platform.presenter.afterPresent = [&](uint64_t) {
        const GameState &now = game.state;
        const bool fighting
            = game.progress.phase == RoundPhase::Fight && now.fighters[0].health > 0 && now.fighters[1].health > 0;
        const int32_t gap = now.fighters[1].x - now.fighters[0].x;
        for (int f = 0; f < 2; ++f) {
            const Fighter &was = before.fighters[f], &is = now.fighters[f];
            const int32_t centre = is.x + kCentre[f];
            outcome.framesOutside[f] += centre < 0 || centre >= 320;
            const bool started = (is.state == Attack1 || is.state == Attack2) && is.frameIndex == 1;
            outcome.attacks[f] += started;
            if (!fighting || started || IsBusy(was.state) || gap > kStandingReach)
                opening[f] = 0;
            else
                outcome.longestOpening[f] = std::max(outcome.longestOpening[f], ++opening[f]);
        }
        before = now;
    };
    shell.Run();
    outcome.winner = game.progress.matchWinner;
    outcome.roundsPlayed = game.progress.roundsPlayed;
    return outcome;
}

struct Tally {
    int matches = 0, wins[3] = {}; // wins[f] by fighter, wins[2] draws
    int32_t longestOpening = 0;
    int32_t framesOutside = 0;
};

// `count` matches from `firstSeed`, levels as given; openings and the picture counted for the
// computer's fighters only.
Tally Play(const std::string &dataDir, int32_t one, int32_t two, int count, uint64_t firstSeed)
{
    Tally tally;
    for (int i = 0; i < count; ++i) {
        const int32_t levels[2] = { one, two };
        const Outcome outcome = PlayMatch(dataDir, levels, firstSeed + static_cast<uint64_t>(i));
        ++tally.matches;
        ++tally.wins[outcome.winner == kDraw || outcome.winner == kUndecided ? 2 : outcome.winner];
        for (int f = 0; f < 2; ++f) {
            if (levels[f] == 0)
                continue;
            tally.longestOpening = std::max(tally.longestOpening, outcome.longestOpening[f]);
            tally.framesOutside += outcome.framesOutside[f];
        }
    }
    return tally;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string dataDir = argc > 1 ? argv[1] : TARN_BUILD_DATA_DIR;
    const int count = argc > 2 ? std::atoi(argv[2]) : 50;
    std::printf("measure-levels: %d seeded matches of three rounds per line, data %s\n", count, dataDir.c_str());
    std::printf("%-34s %6s %6s %6s %9s %8s\n", "match", "f1", "f2", "draws", "opening", "outside");
    auto line = [&](const char *name, int32_t one, int32_t two, int matches, uint64_t seed) {
        const Tally t = Play(dataDir, one, two, matches, seed);
        std::printf("%-34s %6d %6d %6d %8.1fs %8d\n", name, t.wins[0], t.wins[1], t.wins[2], t.longestOpening / 30.0,
            t.framesOutside);
        std::fflush(stdout);
        return t;
    };
    // Level 3 against level 1, half the matches on each side.
    const Tally a = line("level 3 (f1) vs level 1 (f2)", 3, 1, count / 2, 1000);
    const Tally b = line("level 1 (f1) vs level 3 (f2)", 1, 3, count - count / 2, 2000);
    std::printf("level 3 beats level 1 in %d of %d matches (%.0f %%)\n", a.wins[0] + b.wins[1], count,
        100.0 * (a.wins[0] + b.wins[1]) / count);
    // A person who only holds punch, on either side, against level 2.
    const Tally c = line("holds punch (f1) vs level 2 (f2)", 0, 2, count / 2, 3000);
    const Tally d = line("level 2 (f1) vs holds punch (f2)", 2, 0, count - count / 2, 4000);
    std::printf("level 2 beats the punch holder in %d of %d matches\n", c.wins[1] + d.wins[0], count);
    // Every level against level 2: the longest opening let pass, and the picture kept.
    for (int32_t level = 1; level <= 3; ++level) {
        char name[40];
        std::snprintf(name, sizeof name, "level %d (f1) vs level 2 (f2)", level);
        line(name, level, 2, std::max(count / 5, 1), 5000 + static_cast<uint64_t>(level) * 100);
    }
    return 0;
}
