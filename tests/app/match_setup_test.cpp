// match_setup_test.cpp -- every pairing of who drives the fighters, with and without rounds:
// the match each command line makes, or the one line that refuses it
#include "app/match_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn {
namespace {

// Checks, row by row, how ParseOptions and MatchFromOptions together turn a command line into a
// MatchSetup. The setup records which Control drives each fighter, whether the rules are rounded
// and with how many rounds, and whether the match is attract mode. A refused line must fail in
// ParseOptions with its exact message, and MatchFromOptions must then also fail on the options
// left behind. Training and the choice of seed each get a table of their own. Every
// MatchFromOptions call here passes 99 as its clock seed, so a seed of 99 means that no option or
// headless rule chose another.
constexpr Control K = Control::Keys, C = Control::Computer, R = Control::Recording, N = Control::Network;

// One command line and what it must make. Fields after args fill in by position in the tables, so
// a row that ends after fighters leaves rounds at 0, attract false and refusal null.
struct Case {
    std::vector<std::string> args;
    // Passed to MatchFromOptions as is. The row "--demo" with false here expects two computer
    // fighters in attract mode rather than two recordings.
    bool demoRecorded = true;
    // Accepted: the fighters' controls and the rules (0 rounds: the classic match) ...
    Control fighters[2] = { K, K };
    // 0 means rules.rounded must be false. Any other value must be rounded and equal rules.rounds.
    int32_t rounds = 0;
    bool attract = false;
    // ... or refused with this line.
    const char *refusal = nullptr;
};

// Builds a label for failure messages by putting a space after each argument, plus a note when no
// demo is recorded. For example {"--cpu", "2"} gives "--cpu 2 ", and an empty args with a demo
// gives "".
std::string Describe(const Case &c)
{
    std::string text;
    for (const std::string &arg : c.args)
        text += arg + " ";
    return text + (c.demoRecorded ? "" : "(no demo recording)");
}

TEST(MatchSetup, EveryPairingOfControlsAndRulesIsPlayedOrRefused)
{
    // Refusals shared by several rows. EXPECT_EQ compares them with the parser's text character
    // for character, so any change to the wording must be made in both places.
    const char *computerOnline = "the computer cannot play online: --cpu cannot be given with --host or --join";
    const char *replayRules = "--replay plays the recorded match; --cpu, --seed and --rounds cannot be given with it";
    const char *onlineReplay = "online play cannot replay a recording or the demo";
    const char *twoSources = "only one of --keys, --replay and --demo can be given";
    // clang-format off
    const Case cases[] = {
        { {}, true, { K, K } },
        { { "--rounds", "1" }, true, { K, K } },
        { { "--rounds", "3" }, true, { K, K }, 3 },
        { { "--cpu", "1" }, true, { C, K }, 3 },
        { { "--cpu", "2", "--rounds", "1" }, true, { K, C }, 1 },
        { { "--cpu", "both", "--rounds", "5" }, true, { C, C }, 5 },
        { { "--headless", "--keys", "k", "--cpu", "2" }, true, { K, C }, 3 },
        { { "--replay", "r" }, true, { R, R } },
        { { "--demo" }, true, { R, R } },
        { { "--demo", "--cpu", "2" }, true, { R, C }, 3 },
        { { "--demo" }, false, { C, C }, 3, true },
        { { "--demo", "--cpu", "both" }, true, { C, C }, 3, true },
        { { "--host" }, true, { K, N } },
        { { "--join", "h" }, true, { N, K } },
        { { "--host", "--rounds", "3" }, true, { K, N }, 3 },
        { { "--join", "h", "--rounds", "1" }, true, { N, K }, 1 },
        { { "--headless", "--keys", "k", "--join", "h" }, true, { N, K } },
        { { "--host", "--cpu", "2" }, true, {}, 0, false, computerOnline },
        { { "--join", "h", "--cpu", "both", "--rounds", "3" }, true, {}, 0, false, computerOnline },
        { { "--host", "--replay", "r" }, true, {}, 0, false, onlineReplay },
        { { "--join", "h", "--demo" }, true, {}, 0, false, onlineReplay },
        { { "--host", "--join", "h" }, true, {}, 0, false, "--host and --join cannot be given together" },
        { { "--replay", "r", "--cpu", "1" }, true, {}, 0, false, replayRules },
        { { "--replay", "r", "--rounds", "3" }, true, {}, 0, false, replayRules },
        { { "--headless", "--keys", "k", "--replay", "r" }, true, {}, 0, false, twoSources },
        { { "--headless", "--keys", "k", "--demo" }, true, {}, 0, false, twoSources },
    };
    // clang-format on
    for (const Case &c : cases) {
        // Fresh objects for each row, so nothing a row parsed or built can leak into the next one.
        Options options;
        std::string error;
        MatchSetup setup;
        // A bad combination is a bad command line: the option parser refuses it already.
        const bool parsed = ParseOptions(c.args, options, error);
        if (c.refusal) {
            EXPECT_FALSE(parsed) << Describe(c);
            EXPECT_EQ(error, c.refusal) << Describe(c);
            // The options are whatever the refused parse left, so this checks that
            // MatchFromOptions refuses them on its own and does not rely on the parser having
            // stopped the line.
            EXPECT_FALSE(MatchFromOptions(options, c.demoRecorded, 99, setup, error)) << Describe(c);
            continue;
        }
        // ASSERT rather than EXPECT: once a row fails to build, the field checks below would only
        // add noise, so the whole test stops there with the parser's message.
        ASSERT_TRUE(parsed) << Describe(c) << error;
        ASSERT_TRUE(MatchFromOptions(options, c.demoRecorded, 99, setup, error)) << Describe(c) << error;
        for (int f = 0; f < 2; ++f) {
            // Compares names so a failure prints readable controls. Wrapping one side in
            // std::string makes EXPECT_EQ compare the text rather than two pointers.
            EXPECT_EQ(ControlName(setup.control[f]), std::string(ControlName(c.fighters[f])))
                << Describe(c) << "fighter " << f + 1;
            // Only computer-driven fighters are flagged in the rules; Keys, Recording and Network
            // fighters all expect false.
            EXPECT_EQ(setup.rules.computer[f], c.fighters[f] == C) << Describe(c);
        }
        // The table shows the defaults at work. "--rounds 1" alone leaves the match unrounded like
        // no option at all, while a computer fighter with no --rounds, as in "--cpu 1", expects
        // rounded rules with 3.
        EXPECT_EQ(setup.rules.rounded, c.rounds != 0) << Describe(c);
        if (c.rounds != 0) {
            EXPECT_EQ(setup.rules.rounds, c.rounds) << Describe(c);
        }
        EXPECT_EQ(setup.rules.attract, c.attract) << Describe(c);
    }
}

// Training is one person against the dummy, on this machine, with no end of its own.
TEST(MatchSetup, TrainingIsTheDummyAgainstThePersonOrRefused)
{
    // Training rows need only the words and the refusal; null means the line must be accepted.
    struct TrainingCase {
        std::vector<std::string> args;
        const char *refusal;
    };
    // The one message used for --cpu, --rounds and --demo alike, each next to --training.
    const char *cpu = "training has a dummy of its own: --cpu, --rounds and --demo cannot be given with --training "
                      "(use --dummy cpu)";
    const char *online = "training cannot be played online: --training cannot be given with --host or --join";
    // clang-format off
    const TrainingCase cases[] = {
        { { "--training" }, nullptr },
        { { "--training", "--dummy", "cpu", "--level", "3", "--no-refill" }, nullptr },
        { { "--headless", "--training", "--frames", "100" }, nullptr },
        { { "--headless", "--training" }, "training has no end: with --headless, --training needs --frames" },
        { { "--dummy", "walk" }, "--dummy and --no-refill need --training" },
        { { "--no-refill" }, "--dummy and --no-refill need --training" },
        { { "--training", "--dummy", "fly" }, "--dummy needs stand, crouch, jump, walk or cpu" },
        { { "--training", "--host" }, online },
        { { "--training", "--join", "h" }, online },
        { { "--training", "--cpu", "2" }, cpu },
        { { "--training", "--rounds", "3" }, cpu },
        { { "--training", "--demo" }, cpu },
        { { "--training", "--replay", "r" }, "--replay plays the recorded session as it was: --training cannot be given with it" },
    };
    // clang-format on
    for (const TrainingCase &c : cases) {
        Options options;
        std::string error;
        MatchSetup setup;
        const bool parsed = ParseOptions(c.args, options, error);
        // Refused training lines are checked against the parser only; MatchFromOptions is not
        // called for them.
        if (c.refusal) {
            // Builds a Case from the words alone, so demoRecorded stays true and the label carries
            // no "(no demo recording)" note.
            EXPECT_FALSE(parsed) << Describe({ c.args });
            EXPECT_EQ(error, c.refusal) << Describe({ c.args });
            continue;
        }
        ASSERT_TRUE(parsed) << Describe({ c.args }) << error;
        ASSERT_TRUE(MatchFromOptions(options, true, 99, setup, error)) << error;
        EXPECT_TRUE(setup.rules.training);
        EXPECT_FALSE(setup.rules.rounded);
        // Even with "--dummy cpu" no fighter is flagged as computer, because the dummy's computer
        // play lives in trainingSettings rather than in rules.computer.
        EXPECT_FALSE(setup.AnyComputer()) << "the computer dummy is the training's own";
        // The training's own seed is the match seed, whether given, headless or the clock's 99.
        EXPECT_EQ(setup.rules.trainingSeed, setup.seed);
    }
    Options options;
    std::string error;
    MatchSetup setup;
    // "--level 1,3" gives each fighter a level. The dummy takes the second one, so the expected
    // level is 3, not 1.
    ASSERT_TRUE(ParseOptions({ "--training", "--dummy", "cpu", "--level", "1,3", "--no-refill" }, options, error));
    ASSERT_TRUE(MatchFromOptions(options, true, 99, setup, error));
    EXPECT_EQ(setup.rules.trainingSettings.dummy, DummyAction::Computer);
    EXPECT_EQ(setup.rules.trainingSettings.level, 3) << "the dummy is fighter 2";
    EXPECT_FALSE(setup.rules.trainingSettings.refill);
}

// The seed comes from --seed when it is given; otherwise headless runs get 1 and other runs get
// the clock value passed in, 99 here.
TEST(MatchSetup, TheSeedIsGivenOrOneHeadlessOrTheClock)
{
    struct SeedCase {
        std::vector<std::string> args;
        uint64_t seed;
    };
    const SeedCase cases[] = {
        { { "--cpu", "2", "--seed", "42" }, 42 },
        { { "--headless", "--cpu", "2" }, 1 },
        { { "--cpu", "2" }, 99 },
    };
    for (const SeedCase &c : cases) {
        Options options;
        std::string error;
        MatchSetup setup;
        ASSERT_TRUE(ParseOptions(c.args, options, error)) << error;
        ASSERT_TRUE(MatchFromOptions(options, true, 99, setup, error)) << error;
        // The rows have 4, 3 and 2 words, so the argument count alone names the failing row.
        EXPECT_EQ(setup.seed, c.seed) << c.args.size();
    }
}

} // namespace
} // namespace tarn
