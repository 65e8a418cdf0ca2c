// options.cpp -- parsing the command line and finding the data folder
#include "app/options.h"

#include "app/match_setup.h"

#include <charconv>
#include <filesystem>
#include <utility>

namespace tarn {

namespace fs = std::filesystem;

namespace {
bool ParseCount(const std::string &text, uint64_t &value)
{
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

bool ParseLevel(const std::string &text, uint64_t low, uint64_t high, std::optional<int32_t> &level)
{
    uint64_t value = 0;
    if (!ParseCount(text, value) || value < low || value > high)
        return false;
    level = static_cast<int32_t>(value);
    return true;
}

// "N" for every computer fighter, or "N,M" for fighter 1 and fighter 2; each 1, 2 or 3.
bool ParseLevels(const std::string &text, int32_t (&level)[2])
{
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
} // namespace

const char *UsageText()
{
    return "Usage: tarnholme [OPTION]...\n"
           "Two-player arcade fighting game.\n"
           "\n"
           "  --windowed     play in a window instead of full screen\n"
           "  --fullscreen   play in full screen (the default)\n"
           "  --scale N      show the picture N times 320 x 240, or 'largest' that fits\n"
           "  --music-volume N    music volume from 0 to 64\n"
           "  --effects-volume N  sound effects volume from 0 to 64\n"
           "  --settings FILE     read (and keep) the settings in FILE instead of\n"
           "                      ~/.config/tarnholme/settings.ini\n"
           "  --data DIR     read the game's data files from DIR\n"
           "  --headless     run without a screen, keyboard or sound device (for tests)\n"
           "  --keys FILE    with --headless: key presses per frame ('frame N: down|up CODE')\n"
           "  --frames N     with --headless: stop after N frames\n"
           "  --screenshot N:FILE  with --headless: write frame N as a BMP picture ('last:FILE'\n"
           "                       for the last frame shown); may be given several times\n"
           "  --audio-out FILE     with --headless: write the sound played as a WAV file\n"
           "  --frame-hashes FILE  with --headless: write a hash of every frame shown\n"
           "  --record FILE  write the key states the game reads, frame by frame\n"
           "  --replay FILE  play a recording made with --record instead of the keyboard\n"
           "  --demo         watch a recorded match (Escape ends it); with --headless it runs\n"
           "                 in virtual time, e.g. --headless --demo --screenshot last:FILE;\n"
           "                 with --cpu both, or without a recording, the computer fights\n"
           "                 itself match after match until a key is pressed\n"
           "  --cpu 1|2|both the computer plays fighter 1, fighter 2 or both\n"
           "  --level N      the computer's level: 1 beatable, 2 (default) fair, 3 hard;\n"
           "                 N,M gives fighter 1 and fighter 2 levels of their own\n"
           "  --seed N       the computer's seed (default: from the clock; 1 with --headless)\n"
           "  --rounds N     best of N rounds (odd, up to 9) with a 99-second timer; 1 by\n"
           "                 default, the classic match, and 3 with --cpu\n"
           "  --host [[ADDRESS:]PORT]  play online: wait for one opponent on UDP port PORT\n"
           "                 (default 7847), listening on ADDRESS if given; you are fighter 1\n"
           "  --join HOST[:PORT]  play online against the game hosted at HOST; you are fighter 2\n"
           "  --input-delay N  online: your keys take effect N frames later (0 to 4, default 1)\n"
           "  --real-time    with --headless: play at 30 frames a second of the wall clock\n"
           "  --menu         start on the title and choose the match in the menus\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Fighter 1: keypad 8 4 6 2, Insert, Delete. Fighter 2: W A S D, Tab, Caps Lock.\n"
           "Escape leaves, F11 switches full screen and window, - and + change the music volume.\n";
}

bool ParseOptions(const std::vector<std::string> &args, Options &options, std::string &error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--windowed") {
            options.windowed = true;
        } else if (arg == "--fullscreen") {
            options.fullscreen = true;
        } else if (arg == "--settings") {
            if (!value(options.settingsFile))
                return false;
        } else if (arg == "--scale") {
            std::string text;
            if (!value(text))
                return false;
            if (text == "largest") {
                options.scale = 0;
            } else if (!ParseLevel(text, 1, 16, options.scale)) {
                error = "--scale needs 'largest' or a whole number from 1 to 16";
                return false;
            }
        } else if (arg == "--music-volume" || arg == "--effects-volume") {
            std::string text;
            if (!value(text))
                return false;
            if (!ParseLevel(text, 0, 64, arg == "--music-volume" ? options.musicVolume : options.effectsVolume)) {
                error = arg + " needs a number from 0 to 64";
                return false;
            }
        } else if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--data") {
            if (!value(options.dataDir))
                return false;
            std::error_code ec;
            if (!fs::is_directory(options.dataDir, ec)) {
                error = "data folder '" + options.dataDir + "' does not exist";
                return false;
            }
        } else if (arg == "--keys") {
            if (!value(options.keysFile))
                return false;
        } else if (arg == "--frames") {
            std::string text;
            if (!value(text) || !ParseCount(text, options.frames) || options.frames == 0) {
                error = error.empty() ? "--frames needs a positive number" : error;
                return false;
            }
        } else if (arg == "--screenshot") {
            std::string text;
            if (!value(text))
                return false;
            const auto colon = text.find(':');
            const bool last = colon != std::string::npos && text.compare(0, colon, "last") == 0;
            Options::Screenshot shot;
            if (colon == std::string::npos || colon + 1 == text.size()
                || (!last && (!ParseCount(text.substr(0, colon), shot.frame) || shot.frame == 0))) {
                error = "--screenshot needs FRAME:FILE with a positive frame number or 'last'";
                return false;
            }
            shot.file = text.substr(colon + 1);
            options.screenshots.push_back(shot);
        } else if (arg == "--audio-out") {
            if (!value(options.audioOut))
                return false;
        } else if (arg == "--frame-hashes") {
            if (!value(options.frameHashes))
                return false;
        } else if (arg == "--record") {
            if (!value(options.recordFile))
                return false;
        } else if (arg == "--replay") {
            if (!value(options.replayFile))
                return false;
        } else if (arg == "--demo") {
            options.demo = true;
        } else if (arg == "--menu") {
            options.menu = true;
        } else if (arg == "--host") {
            options.host = true;
            // The port is optional: a following word that is not an option is taken as it.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) {
                const std::string text = args[++i];
                const size_t colon = text.rfind(':');
                uint64_t port = 0;
                if (!ParseCount(colon == std::string::npos ? text : text.substr(colon + 1), port) || port == 0
                    || port > 65535 || colon == 0) {
                    error = "--host takes a port (1 to 65535), optionally after an address and ':'";
                    return false;
                }
                options.hostPort = static_cast<uint16_t>(port);
                if (colon != std::string::npos)
                    options.hostAddress = text.substr(0, colon);
            }
        } else if (arg == "--join") {
            if (!value(options.join))
                return false;
        } else if (arg == "--input-delay") {
            std::string text;
            uint64_t delay = 0;
            if (!value(text) || !ParseCount(text, delay) || delay > 4) {
                error = error.empty() ? "--input-delay needs a number of frames from 0 to 4" : error;
                return false;
            }
            options.inputDelay = static_cast<uint32_t>(delay);
        } else if (arg == "--real-time") {
            options.realTime = true;
        } else if (arg == "--cpu") {
            std::string text;
            if (!value(text))
                return false;
            if (text != "1" && text != "2" && text != "both") {
                error = "--cpu needs 1, 2 or both";
                return false;
            }
            options.computer[0] = text != "2";
            options.computer[1] = text != "1";
        } else if (arg == "--level") {
            std::string text;
            if (!value(text) || !ParseLevels(text, options.level)) {
                error = error.empty() ? "--level needs 1, 2 or 3 (or two of them as N,M)" : error;
                return false;
            }
        } else if (arg == "--seed") {
            std::string text;
            if (!value(text) || !ParseCount(text, options.seed)) {
                error = error.empty() ? "--seed needs a whole number" : error;
                return false;
            }
            options.seedGiven = true;
        } else if (arg == "--rounds") {
            std::string text;
            uint64_t rounds = 0;
            if (!value(text) || !ParseCount(text, rounds) || rounds % 2 == 0 || rounds > 9) {
                error = error.empty() ? "--rounds needs an odd number from 1 to 9" : error;
                return false;
            }
            options.rounds = static_cast<int32_t>(rounds);
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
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
    // The menus choose who plays and how; a seed and a recording still apply to what they start.
    if (options.menu
        && (options.AnyComputer() || options.rounds != 0 || options.Online() || !options.replayFile.empty()
            || options.demo)) {
        error = "--menu chooses the match itself: --cpu, --rounds, --host, --join, --replay and --demo cannot be given "
                "with it";
        return false;
    }
    if (options.windowed && options.fullscreen) {
        error = "only one of --windowed and --fullscreen can be given";
        return false;
    }
    return CheckMatchOptions(options, error);
}

std::string ResolveDataDir(const Options &options, const std::vector<std::string> &fallbackDirs)
{
    if (!options.dataDir.empty())
        return options.dataDir;
    std::error_code ec;
    const auto holdsData
        = [&ec](const fs::path &dir) { return fs::exists(dir / "GRUNDA.SPR", ec) || fs::exists(dir / "TEMA1.XM", ec); };
    if (holdsData("."))
        return ".";
    for (const std::string &dir : fallbackDirs)
        if (!dir.empty() && holdsData(dir))
            return dir;
    return ".";
}

} // namespace tarn
