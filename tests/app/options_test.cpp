// options_test.cpp -- the command line
#include "app/options.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Checks ParseOptions, which reads a word list into an Options, or returns false with one message
// in error, and ResolveDataDir, which picks the data folder. The tables tie each accepted line to
// the fields it sets and each refused line to its exact message, so changing a message's wording
// or a rule on which options go together fails here. Online, lobby, watch and computer options are
// checked for the values they parse to and for the options they exclude.
TEST(Options, AcceptedCommandLines)
{
    Options options;
    std::string error;
    // --data "." is accepted because the folder exists; a folder that does not exist is refused in
    // the next test.
    ASSERT_TRUE(ParseOptions({ "--windowed", "--data", ".", "--headless", "--keys", "k.txt" }, options, error))
        << error;
    EXPECT_TRUE(options.windowed);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.dataDir, ".");
    EXPECT_EQ(options.keysFile, "k.txt");
    // Reuses options, and only the return value matters: an empty line is accepted.
    EXPECT_TRUE(ParseOptions({}, options, error));

    Options demo;
    // "last" is stored as frame 0, so 0 stands for the last frame. A written "0:a.bmp" is refused
    // for that reason.
    ASSERT_TRUE(ParseOptions({ "--headless", "--demo", "--screenshot", "last:end.bmp" }, demo, error)) << error;
    EXPECT_TRUE(demo.demo);
    ASSERT_EQ(demo.screenshots.size(), 1u);
    EXPECT_EQ(demo.screenshots[0].frame, 0u);
    EXPECT_EQ(demo.screenshots[0].file, "end.bmp");

    Options several;
    ASSERT_TRUE(ParseOptions(
        { "--headless", "--screenshot", "10:a.bmp", "--screenshot", "last:b.bmp", "--screenshot", "20:c.bmp" }, several,
        error))
        << error;
    // Shots stay in the order given, not sorted by frame: "last" is still second.
    ASSERT_EQ(several.screenshots.size(), 3u);
    EXPECT_EQ(several.screenshots[0].frame, 10u);
    EXPECT_EQ(several.screenshots[1].frame, 0u);
    EXPECT_EQ(several.screenshots[2].file, "c.bmp");

    // Online play: the port after --host is optional, and may come with an address to listen on.
    Options host, hostOnPort, join;
    ASSERT_TRUE(ParseOptions({ "--host", "--input-delay", "0" }, host, error)) << error;
    EXPECT_TRUE(host.host);
    // With no port after --host, hostPort stays 0.
    EXPECT_EQ(host.hostPort, 0u);
    EXPECT_EQ(host.inputDelay, 0u);
    // The word is split at ':', giving an address to listen on and the port 4000.
    ASSERT_TRUE(ParseOptions({ "--host", "127.0.0.1:4000", "--headless", "--real-time" }, hostOnPort, error)) << error;
    EXPECT_EQ(hostOnPort.hostAddress, "127.0.0.1");
    EXPECT_EQ(hostOnPort.hostPort, 4000u);
    ASSERT_TRUE(ParseOptions({ "--join", "localhost:4000" }, join, error)) << error;
    EXPECT_EQ(join.join, "localhost:4000");
    // --join with no --input-delay gets a delay of 1 frame, where --host above was given 0
    // explicitly.
    EXPECT_EQ(join.inputDelay, 1u);

    // Through a lobby: a code as a person types it is kept as the game shows it.
    Options room, create, quick;
    ASSERT_TRUE(ParseOptions({ "--lobby", "nats://127.0.0.1:4222", "--room", "k7qf2mx" }, room, error)) << error;
    EXPECT_EQ(room.lobby, "nats://127.0.0.1:4222");
    // The typed code "k7qf2mx" is upper-cased and given a dash after its fourth character.
    EXPECT_EQ(room.room, "K7QF-2MX");
    // A viewer names a room by its whole code or its first four letters, as a list shows them.
    for (const char *code : { "k7qf-2mx", "K7QF", "k7qf" }) {
        Options watch;
        ASSERT_TRUE(ParseOptions({ "--watch", code, "--record", "m.txt" }, watch, error)) << error;
        // Whatever form the code is typed in, only its first four characters are kept,
        // upper-cased.
        EXPECT_EQ(watch.watch, "K7QF");
    }
    ASSERT_TRUE(
        ParseOptions({ "--create-room", "--turn", "relay.example:3479", "--input-delay", "auto" }, create, error))
        << error;
    // --create-room alone makes a private room, and "--input-delay auto" is accepted here because
    // a room is used.
    EXPECT_TRUE(create.createRoom && !create.publicRoom && create.inputDelayAuto);
    EXPECT_EQ(create.turn, "relay.example:3479");
    // Reuses create: "public" as the word after --create-room sets publicRoom.
    ASSERT_TRUE(ParseOptions({ "--create-room", "public" }, create, error)) << error;
    EXPECT_TRUE(create.publicRoom);
    ASSERT_TRUE(ParseOptions({ "--quick-match" }, quick, error)) << error;
    EXPECT_TRUE(quick.quickMatch && quick.Online());
}

TEST(Options, RefusedCommandLinesSayWhy)
{
    // Refusals shared by rows. Across the table, --keys, --screenshot, --audio-out and --real-time
    // each need --headless. --frames needs a whole positive word, so "12x" is refused. --host
    // ports must lie in 1 to 65535, and "auto" for --input-delay works only with a lobby.
    const char *badScreenshot = "--screenshot needs FRAME:FILE with a positive frame number or 'last'";
    const char *twoKeySources = "only one of --keys, --replay and --demo can be given";
    const char *watchOnly
        = "--watch plays the players' match as they play it: it cannot be given with --host, --join, "
          "--create-room, --room, --quick-match, --keys, --replay, --demo, --cpu, --seed, --rounds or "
          "--training";
    const char *menuChooses = "--menu chooses the match itself: --cpu, --rounds, --host, --join, --replay, --demo and "
                              "--training cannot be given with it";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        { { "--full-screen" }, "unknown option '--full-screen'" },
        { { "--data" }, "option '--data' needs a value" },
        { { "--data", "/nonexistent/tarnholme" }, "data folder '/nonexistent/tarnholme' does not exist" },
        { { "--keys", "k.txt" }, "--keys needs --headless" },
        { { "--headless", "--frames", "0" }, "--frames needs a positive number" },
        { { "--headless", "--frames", "12x" }, "--frames needs a positive number" },
        { { "--headless", "--screenshot", "40" }, badScreenshot },
        { { "--headless", "--screenshot", "0:a.bmp" }, badScreenshot },
        { { "--headless", "--screenshot", "last:" }, badScreenshot },
        { { "--screenshot", "last:a.bmp" }, "--screenshot needs --headless" },
        { { "--audio-out", "a.wav" }, "--audio-out needs --headless" },
        { { "--headless", "--keys", "k", "--replay", "r" }, twoKeySources },
        { { "--demo", "--replay", "r" }, twoKeySources },
        { { "--host", "70000" }, "--host takes a port (1 to 65535), optionally after an address and ':'" },
        { { "--host", ":80" }, "--host takes a port (1 to 65535), optionally after an address and ':'" },
        { { "--host", "--join", "h" }, "--host and --join cannot be given together" },
        { { "--join", "h", "--input-delay", "5" }, "--input-delay needs 'auto' or a number of frames from 0 to 4" },
        { { "--join", "h", "--input-delay", "auto" },
            "--input-delay auto needs --create-room, --room or --quick-match: give a number of frames with --host or "
            "--join" },
        { { "--join", "h", "--demo" }, "online play cannot replay a recording or the demo" },
        { { "--real-time" }, "--real-time needs --headless" },
        { { "--menu", "--cpu", "2" }, menuChooses },
        { { "--menu", "--join", "h" }, menuChooses },
        { { "--room", "K0QF-2MX" }, "--room: not a room code (such as K7QF-2MX): K0QF-2MX" },
        { { "--lobby", "http://h:80", "--quick-match" },
            "--lobby: a lobby is given as nats://HOST:PORT, not 'http://h:80'" },
        { { "--lobby", "nats://player:pw@h:4222", "--quick-match" },
            "--lobby: a lobby is given as nats://HOST:PORT, not 'nats://player:pw@h:4222'" },
        { { "--lobby", "nats://h:4222" }, "--lobby needs --create-room, --room, --quick-match or --watch" },
        { { "--watch", "K0QF" }, "--watch: not a room code (such as K7QF-2MX): K0QF" },
        { { "--watch", "K7QF", "--room", "K7QF-2MX" }, watchOnly },
        { { "--watch", "K7QF", "--cpu", "2" }, watchOnly },
        { { "--watch", "K7QF", "--replay", "x" }, watchOnly },
        { { "--menu", "--watch", "K7QF" }, "--menu chooses the match itself: --watch cannot be given with it" },
        { { "--create-room", "secret" }, "--create-room takes 'public' or 'private'" },
        { { "--create-room", "--quick-match" }, "only one of --create-room, --room and --quick-match can be given" },
        { { "--join", "h", "--room", "K7QF-2MX" },
            "--join connects directly: it cannot be given with --create-room, --room or --quick-match" },
        { { "--host", "--room", "K7QF-2MX" },
            "--host listens for a direct connection: it cannot be given with --create-room, --room or --quick-match" },
        { { "--turn", "relay:3478", "--host" },
            "--turn, --stun and --turn-user need --create-room, --room or --quick-match" },
        { { "--turn", "relay:0", "--quick-match" }, "--turn: '0' is not a port number (1 to 65535)" },
        { { "--stun", "::1", "--quick-match" },
            "--stun: '::1' is an IPv6 address, and online play runs over IPv4 only: give an IPv4 address or a host "
            "name" },
        { { "--quick-match", "--cpu", "2" },
            "the computer cannot play online: --cpu cannot be given with --host or --join" },
    };
    // Each row gets fresh Options. Only the message is compared, so for each line the first
    // refusal the parser reaches must be the expected one.
    for (const auto &c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, options, error));
        EXPECT_EQ(error, c.message);
    }
}

// Words an option parser could read in more than one way are read as they always were.
TEST(Options, WordsAreReadAsTheyAlwaysWere)
{
    Options options;
    std::string error;
    // Parsing goes on after -h, so --frames at the end is still read.
    ASSERT_TRUE(ParseOptions(
        { "-h", "--headless", "--keys", "--odd-name", "--seed", "1", "--seed", "2", "--host", "--frames", "5" },
        options, error))
        << error;
    EXPECT_TRUE(options.help);
    EXPECT_EQ(options.keysFile, "--odd-name") << "a value is taken whatever it looks like";
    EXPECT_EQ(options.seed, 2u) << "the last of a repeated option counts";
    EXPECT_TRUE(options.host);
    EXPECT_EQ(options.hostPort, 0u) << "an option is no port";
    EXPECT_EQ(options.frames, 5u);

    // No shorthand is accepted: "--frames=5" is not split at '=', "--" ends nothing, "-hx" is not
    // two short options and a bare word is not an option. An empty word after --host or --join is
    // refused rather than treated as absent.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        { { "--frames=5", "--headless" }, "unknown option '--frames=5'" },
        { { "--", "--windowed" }, "unknown option '--'" },
        { { "-hx" }, "unknown option '-hx'" },
        { { "play" }, "unknown option 'play'" },
        { { "--frames" }, "option '--frames' needs a value" },
        { { "--host", "" }, "--host takes a port (1 to 65535), optionally after an address and ':'" },
        { { "--join", "" }, "--join needs HOST[:PORT], not an empty word" },
    };
    for (const auto &c : cases) {
        Options refused;
        EXPECT_FALSE(ParseOptions(c.args, refused, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(Options, DataFolderIsTheFirstThatHoldsTheGameFiles)
{
    // The folder is removed before the test, so leftovers from an earlier run cannot change the
    // result, and removed again at the end.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tarn_options_data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "installed");
    std::ofstream(root / "installed" / "TEMA1.XM") << "x";
    const std::vector<std::string> fallbacks
        = { "/nonexistent/share/tarnholme", (root / "empty").string(), (root / "installed").string() };

    Options options;
    options.dataDir = "/tmp";
    // A folder given with --data is returned as given, without looking for game files in it.
    EXPECT_EQ(ResolveDataDir(options, fallbacks), "/tmp");
    options.dataDir.clear();
    // Fallbacks are tried in order. The missing folder and the existing but empty one are skipped,
    // and the one holding TEMA1.XM is chosen.
    EXPECT_EQ(ResolveDataDir(options, fallbacks), (root / "installed").string());
    // When no fallback qualifies, the current folder "." is the answer.
    EXPECT_EQ(ResolveDataDir(options, { "/nonexistent/build/data" }), ".");
    std::filesystem::remove_all(root);
}

TEST(Options, TheComputerLevelsSeedAndRounds)
{
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({ "--cpu", "2", "--level", "3", "--seed", "42", "--rounds", "5" }, options, error))
        << error;
    // "--cpu 2" marks only index 1, and --level with one number sets that same fighter's level.
    EXPECT_FALSE(options.computer[0]);
    EXPECT_TRUE(options.computer[1]);
    EXPECT_EQ(options.level[1], 3);
    EXPECT_TRUE(options.seedGiven);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.rounds, 5);

    Options both;
    // With two numbers, "3,1" gives fighter 1 level 3 and fighter 2 level 1.
    ASSERT_TRUE(ParseOptions({ "--cpu", "both", "--level", "3,1" }, both, error)) << error;
    EXPECT_TRUE(both.computer[0] && both.computer[1]);
    EXPECT_EQ(both.level[0], 3);
    EXPECT_EQ(both.level[1], 1);
    EXPECT_EQ(both.rounds, 0) << "not given: the program picks 1 or, with the computer, 3";

    // Per the rows, a trailing comma, a negative seed and any even or out-of-range round count are
    // refused. --cpu and --rounds are refused next to --replay.
    const char *badLevel = "--level needs 1, 2 or 3 (or two of them as N,M)";
    const char *badRounds = "--rounds needs an odd number from 1 to 9";
    const char *withReplay = "--replay plays the recorded match; --cpu, --seed and --rounds cannot be given with it";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        { { "--cpu", "3" }, "--cpu needs 1, 2 or both" },
        { { "--cpu" }, "option '--cpu' needs a value" },
        { { "--level", "4" }, badLevel },
        { { "--level", "2," }, badLevel },
        { { "--seed", "-1" }, "--seed needs a whole number" },
        { { "--rounds", "2" }, badRounds },
        { { "--rounds", "11" }, badRounds },
        { { "--rounds", "0" }, badRounds },
        { { "--replay", "r", "--cpu", "1" }, withReplay },
        { { "--replay", "r", "--rounds", "3" }, withReplay },
    };
    for (const auto &c : cases) {
        Options refused;
        std::string message;
        EXPECT_FALSE(ParseOptions(c.args, refused, message));
        EXPECT_EQ(message, c.message);
    }
}

} // namespace
} // namespace tarn
