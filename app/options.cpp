// options.cpp -- parsing the command line and finding the data folder
#include "app/options.h"

#include "app/command_line.h"
#include "app/match_setup.h"
#include "game/training_settings.h"
#include "net/host_address.h"
#include "net/lobby/lobby_url.h"
#include "net/lobby/room_code.h"

#include <charconv>
#include <filesystem>
#include <utility>

namespace tarn {

namespace fs = std::filesystem;

namespace {
// Parses the command line through one CLI::App table whose handlers write straight into an Options
// value and turn bad values away through RefuseValue. ParseOptions first looks for misread words,
// then reads the table, then checks the combinations no single option can judge, ending with
// CheckMatchOptions. UsageText builds the same table over a throwaway Options only to print its
// entries. ResolveDataDir takes --data if it was given; otherwise it picks the first of the
// working folder and the fallbacks that holds either of two data files.
bool ParseCount(const std::string &text, uint64_t &value)
{
    // from_chars accepts no leading spaces or sign, and the end check turns away trailing
    // characters. So '12x', '-3', '+3' and the empty word all fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// A handler that reads a whole number from `low` to `high` into `value`, or refuses it with `refusal`.
template <typename Number> auto WholeNumber(Number &value, uint64_t low, uint64_t high, const char *refusal)
{
    // The handler captures `value` by reference and writes into the Options field itself, so that
    // Options must outlive the table the handler is declared in.
    return [&value, low, high, refusal](const std::string &text) {
        uint64_t number = 0;
        // The number is read as a uint64_t and checked against the range before the narrowing
        // cast. For example, '70' for --music-volume fails the 0 to 64 check instead of being cut
        // down to fit the field.
        if (!ParseCount(text, number) || number < low || number > high)
            RefuseValue(refusal);
        value = static_cast<Number>(number);
    };
}

// A server's HOST[:PORT], checked as a player types it.
std::string ServerAddress(const std::string &text, const char *option)
{
    std::string host, error;
    uint16_t port = 0;
    // The parsed host and port are thrown away. The option keeps the text as typed, and the parse
    // only serves to turn a bad address away at the command line, with the STUN port as the
    // default.
    if (!ParseServerAddress(text, option, kStunPort, host, port, error))
        RefuseValue(error);
    return text;
}

// "N" for every computer fighter, or "N,M" for fighter 1 and fighter 2; each 1, 2 or 3.
bool ParseLevels(const std::string &text, int32_t (&level)[2])
{
    // Only the exact words 1, 2 and 3 pass, so ' 2', '02' and '4' fail.
    auto one = [](const std::string &part, int32_t &out) {
        if (part != "1" && part != "2" && part != "3")
            return false;
        out = part[0] - '0';
        return true;
    };
    const auto comma = text.find(',');
    if (comma == std::string::npos)
        return one(text, level[0]) && one(text, level[1]);
    return one(text.substr(0, comma), level[0]) && one(text.substr(comma + 1), level[1]);
}

// "--host" alone: no word on a command line can hold a NUL, so this tells it from "--host ''".
const std::string kNoPort(1, '\0');

void ParseHost(const std::string &text, Options &options)
{
    options.host = true;
    // kNoPort is the default_str the table gives --host, so a bare --host sets only the flag and
    // leaves hostPort and hostAddress at their defaults.
    if (text == kNoPort)
        return;
    // rfind takes the last colon, so the port is whatever follows it and the address is everything
    // before it. A text with no colon is all port.
    const size_t colon = text.rfind(':');
    uint64_t port = 0;
    if (!ParseCount(colon == std::string::npos ? text : text.substr(colon + 1), port) || port == 0 || port > 65535
        || colon == 0)
        RefuseValue("--host takes a port (1 to 65535), optionally after an address and ':'");
    options.hostPort = static_cast<uint16_t>(port);
    if (colon != std::string::npos)
        options.hostAddress = text.substr(0, colon);
}

void ParseScreenshot(const std::string &text, Options &options)
{
    const auto colon = text.find(':');
    // 'last' counts only when it is the whole text before the first colon; no frame number is
    // parsed in that case.
    const bool last = colon != std::string::npos && text.compare(0, colon, "last") == 0;
    Options::Screenshot shot;
    // '12:a.bmp' gives frame 12. '0:a.bmp', 'a.bmp', '12:' and 'last:' are all turned away. Since
    // find takes the first colon, 'last:C:/a.bmp' writes to 'C:/a.bmp'.
    if (colon == std::string::npos || colon + 1 == text.size()
        || (!last && (!ParseCount(text.substr(0, colon), shot.frame) || shot.frame == 0)))
        RefuseValue("--screenshot needs FRAME:FILE with a positive frame number or 'last'");
    shot.file = text.substr(colon + 1);
    options.screenshots.push_back(shot);
}

// The command line's one table: each option, the name of its value, its line in --help, and where
// its value goes. --help, the manual page and the documentation's option table are checked against
// what it declares.
void DeclareOptions(CLI::App &app, Options &options)
{
    app.set_help_flag(); // --help is an option of the table like any other
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast); // the last one given counts
    app.add_flag("--windowed", options.windowed, "play in a window instead of full screen");
    app.add_flag("--fullscreen", options.fullscreen, "play in full screen (the default)");
    // 'largest' stores 0 in scale. Any other word goes to the range handler built once in the
    // capture, which needs 1 to 16.
    AddHandledOption(app, "--scale", "N", "show the picture N times 320 x 240, or 'largest' that fits",
        [&options,
            number = WholeNumber(options.scale, 1, 16, "--scale needs 'largest' or a whole number from 1 to 16")](
            const std::string &text) {
            if (text == "largest")
                options.scale = 0;
            else
                number(text);
        });
    AddHandledOption(app, "--music-volume", "N", "music volume from 0 to 64",
        WholeNumber(options.musicVolume, 0, 64, "--music-volume needs a number from 0 to 64"));
    AddHandledOption(app, "--effects-volume", "N", "sound effects volume from 0 to 64",
        WholeNumber(options.effectsVolume, 0, 64, "--effects-volume needs a number from 0 to 64"));
    app.add_option("--settings", options.settingsFile,
           "read (and keep) the settings in FILE instead of ~/.config/tarnholme/settings.ini")
        ->type_name("FILE");
    AddHandledOption(app, "--data", "DIR", "read the game's data files from DIR", [&options](const std::string &dir) {
        options.dataDir = dir;
        std::error_code ec;
        if (!fs::is_directory(dir, ec))
            RefuseValue("data folder '" + dir + "' does not exist");
    });
    app.add_flag("--headless", options.headless, "run without a screen, keyboard or sound device (for tests)");
    app.add_option("--keys", options.keysFile, "with --headless: key presses per frame ('frame N: down|up CODE')")
        ->type_name("FILE");
    AddHandledOption(app, "--frames", "N", "with --headless: stop after N frames",
        WholeNumber(options.frames, 1, UINT64_MAX, "--frames needs a positive number"));
    AddHandledOption(app, "--screenshot", "N:FILE",
        "with --headless: write frame N as a BMP picture ('last:FILE' for the last frame shown); may be given "
        "several times",
        [&options](const std::string &text) { ParseScreenshot(text, options); });
    app.add_option("--audio-out", options.audioOut, "with --headless: write the sound played as a WAV file")
        ->type_name("FILE");
    app.add_option("--frame-hashes", options.frameHashes, "with --headless: write a hash of every frame shown")
        ->type_name("FILE");
    app.add_option("--record", options.recordFile, "write the key states the game reads, frame by frame")
        ->type_name("FILE");
    app.add_option("--replay", options.replayFile, "play a recording made with --record instead of the keyboard")
        ->type_name("FILE");
    app.add_flag("--demo", options.demo,
        "watch a recorded match (Escape ends it); with --headless it runs in virtual time, e.g. --headless --demo "
        "--screenshot last:FILE; with --cpu both, or without a recording, the computer fights itself match after "
        "match until a key is pressed");
    AddHandledOption(app, "--cpu", "1|2|both", "the computer plays fighter 1, fighter 2 or both",
        [&options](const std::string &text) {
            if (text != "1" && text != "2" && text != "both")
                RefuseValue("--cpu needs 1, 2 or both");
            options.computer[0] = text != "2";
            options.computer[1] = text != "1";
        });
    AddHandledOption(app, "--level", "N",
        "the computer's level: 1 beatable, 2 (default) fair, 3 hard; N,M gives fighter 1 and fighter 2 levels of "
        "their own",
        [&options](const std::string &text) {
            if (!ParseLevels(text, options.level))
                RefuseValue("--level needs 1, 2 or 3 (or two of them as N,M)");
        });
    AddHandledOption(app, "--seed", "N", "the computer's seed (default: from the clock; 1 with --headless)",
        [&options, number = WholeNumber(options.seed, 0, UINT64_MAX, "--seed needs a whole number")](
            const std::string &text) {
            // seedGiven is set only after a number has been stored, so a seed of 0 is still told
            // apart from no seed at all.
            number(text);
            options.seedGiven = true;
        });
    AddHandledOption(app, "--rounds", "N",
        "best of N rounds (odd, up to 9) with a 99-second timer; 1 by default, the classic match, and 3 with --cpu",
        [&options, number = WholeNumber(options.rounds, 1, 9, "--rounds needs an odd number from 1 to 9")](
            const std::string &text) {
            // The range check runs before the odd check: '4' passes 1 to 9 and is then turned
            // away, while '11' fails the range first.
            number(text);
            if (options.rounds % 2 == 0)
                RefuseValue("--rounds needs an odd number from 1 to 9");
        });
    // Takes zero or one value, and with none the handler receives kNoPort, the same convention
    // --create-room uses.
    AddHandledOption(app, "--host", "[[ADDRESS:]PORT]",
        "play online: wait for one opponent on UDP port PORT (default 7847), listening on ADDRESS if given; you "
        "are fighter 1",
        [&options](const std::string &text) { ParseHost(text, options); })
        ->expected(0, 1)
        ->default_str(kNoPort);
    AddHandledOption(app, "--join", "HOST[:PORT]", "play online against the game hosted at HOST; you are fighter 2",
        [&options](const std::string &text) {
            // An empty host would quietly mean no online play at all.
            if (text.empty())
                RefuseValue("--join needs HOST[:PORT], not an empty word");
            // A second --join replaces the first, following the table's rule that the last option
            // given counts.
            options.join = text;
        });
    AddHandledOption(app, "--input-delay", "N|auto",
        "online: your keys take effect N frames later (0 to 4), or auto: from the ping measured while connecting "
        "(default: auto through a lobby, 1 otherwise)",
        [&options](const std::string &text) {
            // Any --input-delay, even 'auto', marks the delay as given. MatchFromOptions only
            // chooses auto by itself through the lobby when no delay was given.
            options.inputDelayGiven = true;
            options.inputDelayAuto = text == "auto";
            if (!options.inputDelayAuto)
                WholeNumber(options.inputDelay, 0, 4, "--input-delay needs 'auto' or a number of frames from 0 to 4")(
                    text);
        });
    AddHandledOption(app, "--lobby", "nats://HOST:PORT",
        "the lobby that --create-room, --room and --quick-match meet in and --watch watches (default: the "
        "settings' lobby)",
        [&options](const std::string &text) {
            std::string error;
            if (!CheckLobbyUrl(text, error))
                RefuseValue("--lobby: " + error);
            options.lobby = text;
        });
    AddHandledOption(app, "--create-room", "[public|private]",
        "play online through the lobby: open a room and print its code for the other player (private, found "
        "only by its code, unless public); you are fighter 1",
        [&options](const std::string &text) {
            // A bare --create-room reaches the handler as kNoPort and opens a private room, since
            // publicRoom is set only for 'public'.
            if (text != kNoPort && text != "public" && text != "private")
                RefuseValue("--create-room takes 'public' or 'private'");
            options.createRoom = true;
            options.publicRoom = text == "public";
        })
        ->expected(0, 1)
        ->default_str(kNoPort);
    AddHandledOption(app, "--room", "CODE",
        "play online through the lobby: join the room whose code (such as K7QF-2MX) the other player gave you; "
        "you are fighter 2",
        [&options](const std::string &text) {
            RoomCode code;
            std::string error;
            if (!ParseRoomCode(text, code, error))
                RefuseValue("--room: " + error);
            // The room is kept in FormatRoomCode's form rather than as typed, so later code sees
            // one spelling of each code.
            options.room = FormatRoomCode(code);
        });
    AddHandledOption(app, "--watch", "CODE",
        "watch the newest match of the lobby room with this code (such as K7QF-2MX, or its first four letters), "
        "live or after its end; --record writes it as a recording that --replay plays",
        [&options](const std::string &text) {
            std::string error;
            // WatchedRoom writes options.watch itself; the handler only reports its error.
            if (!WatchedRoom(text, options.watch, error))
                RefuseValue("--watch: " + error);
        });
    app.add_flag("--quick-match", options.quickMatch,
        "play online through the lobby against the next player who asks for a quick match");
    AddHandledOption(app, "--turn", "HOST[:PORT]",
        "through the lobby: the TURN relay (default port 3478) that carries a match when no direct path is "
        "found; its user and password come from --turn-user or TARN_TURN_USER, and TARN_TURN_PASSWORD or the "
        "settings (default: the settings' relay)",
        [&options](const std::string &text) { options.turn = ServerAddress(text, "--turn"); });
    AddHandledOption(
        app, "--turn-user", "NAME", "the user name the TURN relay knows you by", [&options](const std::string &text) {
            if (text.empty())
                RefuseValue("--turn-user needs a name");
            options.turnUser = text;
        });
    AddHandledOption(app, "--stun", "HOST[:PORT]",
        "through the lobby: the STUN server (default port 3478) that tells this machine its address outside "
        "its router (default: the relay)",
        [&options](const std::string &text) { options.stun = ServerAddress(text, "--stun"); });
    app.add_flag("--real-time", options.realTime, "with --headless: play at 30 frames a second of the wall clock");
    app.add_flag("--menu", options.menu, "start on the title and choose the match in the menus");
    app.add_flag(
        "--training", options.training, "practise against a dummy: no timer, health refilled, overlays (keys below)");
    AddHandledOption(app, "--dummy", "ACTION",
        "with --training: what the dummy does first: stand (default), crouch, jump, walk or cpu (the computer at "
        "--level)",
        [&options](const std::string &text) {
            DummyAction action;
            if (!DummyActionFromName(text.c_str(), action))
                RefuseValue("--dummy needs stand, crouch, jump, walk or cpu");
            // The dummy is kept as its name once its action is known. MatchFromOptions turns the
            // name into an action again when it builds the training match.
            options.dummy = text;
        });
    app.add_flag("--no-refill", options.noRefill, "with --training: health does not come back after a blow");
    app.add_flag("--frame-data", options.frameData, "print each attack's frame data, measured by the rules, and exit");
    app.add_flag("-h,--help", options.help, "show this help and exit");
    app.add_flag("--version", options.version, "show the version and exit");
}

// What no single option can judge: options that need another, or exclude each other.
bool CheckCombinations(const Options &options, std::string &error)
{
    // Each pair holds whether the option was given, judged by its field against its default, and
    // the option's name for the message. The first one found without --headless is reported, in
    // table order.
    const std::pair<bool, const char *> headlessOnly[]
        = { { !options.keysFile.empty(), "--keys" }, { options.frames != 0, "--frames" },
              { !options.screenshots.empty(), "--screenshot" }, { !options.audioOut.empty(), "--audio-out" },
              { !options.frameHashes.empty(), "--frame-hashes" }, { options.realTime, "--real-time" } };
    for (const auto &[given, name] : headlessOnly) {
        if (given && !options.headless) {
            error = std::string(name) + " needs --headless";
            return false;
        }
    }
    // The table keeps the last value of each option but not across the two flags, so both can be
    // set at once and are caught here.
    if (options.windowed && options.fullscreen) {
        error = "only one of --windowed and --fullscreen can be given";
        return false;
    }
    // The headless and window checks run first, so a command line with faults of both kinds
    // reports those before any match combination.
    return CheckMatchOptions(options, error);
}
} // namespace

const char *UsageText()
{
    // The text is built once, on the first call, from a table over a throwaway Options, so the
    // help lists the options ParseOptions reads. The returned pointer stays valid afterwards
    // because the string is static.
    static const std::string text = [] {
        Options unused;
        CLI::App app;
        DeclareOptions(app, unused);
        return "Usage: tarnholme [OPTION]...\n"
               "Two-player arcade fighting game.\n"
               "\n"
            + OptionEntries(app, 27, 100)
            + "\n"
              "Fighter 1: keypad 8 4 6 2, Insert, Delete. Fighter 2: W A S D, Tab, Caps Lock.\n"
              "Escape leaves, F11 switches full screen and window, - and + change the music volume.\n"
              "Training: F1 next dummy action, F2 health refill on/off, F3 reset positions,\n"
              "F4 hit areas, F5 inputs, F6 damage, F7 frame data, F8 record the dummy from\n"
              "fighter 1's keys (again to stop), F9 play the dummy's recording in a loop,\n"
              "Home freeze, Page Down one frame, End resume.\n";
    }();
    return text.c_str();
}

bool ParseOptions(const std::vector<std::string> &args, Options &options, std::string &error)
{
    CLI::App app;
    DeclareOptions(app, options);
    // Misread words are looked for before ReadTable is called, and the description of the misread
    // becomes the error in place of whatever the table would report.
    if (const Misread misread = FindMisread(app, args); misread.kind != Misread::Kind::None) {
        error = DescribeMisread(misread);
        return false;
    }
    // CheckCombinations runs only when the table was read without error, so it sees only option
    // values that their handlers accepted.
    return ReadTable(app, args, error) && CheckCombinations(options, error);
}

std::string ResolveDataDir(const Options &options, const std::vector<std::string> &fallbackDirs)
{
    // --data is used without looking for data files in it; its handler has already turned away a
    // folder that does not exist.
    if (!options.dataDir.empty())
        return options.dataDir;
    std::error_code ec;
    // A folder counts when either file exists in it. With the error_code overload, an error from
    // exists returns false, so an unreadable folder counts as holding no data.
    const auto holdsData
        = [&ec](const fs::path &dir) { return fs::exists(dir / "GRUNDA.SPR", ec) || fs::exists(dir / "TEMA1.XM", ec); };
    if (holdsData("."))
        return ".";
    // Fallbacks are tried in the order given, after the working folder, and empty entries are
    // skipped.
    for (const std::string &dir : fallbackDirs)
        if (!dir.empty() && holdsData(dir))
            return dir;
    // When no folder holds the data files, '.' is returned anyway, the same as when the working
    // folder holds them.
    return ".";
}

} // namespace tarn
