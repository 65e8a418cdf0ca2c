// options.cpp -- parsing the command line and finding the data folder
#include "app/options.h"

#include <filesystem>

namespace tarn {

namespace fs = std::filesystem;

const char *UsageText()
{
    return "Usage: tarnholme [OPTION]...\n"
           "Two-player arcade fighting game.\n"
           "\n"
           "  --windowed     play in a window instead of full screen\n"
           "  --data DIR     read the game's data files from DIR\n"
           "  --headless     run without a screen, keyboard or sound device (for tests)\n"
           "  --keys FILE    with --headless: key presses per frame ('frame N: down|up CODE')\n"
           "  --help         show this help and exit\n"
           "  --version      show the version and exit\n"
           "\n"
           "Fighter 1: keypad 8 4 6 2, Insert, Delete. Fighter 2: W A S D, Tab, Caps Lock.\n"
           "Escape leaves.\n";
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
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (!options.keysFile.empty() && !options.headless) {
        error = "--keys needs --headless";
        return false;
    }
    return true;
}

std::string ResolveDataDir(const Options &options, const std::string &buildDataDir)
{
    if (!options.dataDir.empty())
        return options.dataDir;
    std::error_code ec;
    const bool cwdHasData = fs::exists("GRUNDA.SPR", ec) || fs::exists("TEMA1.XM", ec);
    if (!cwdHasData && !buildDataDir.empty() && fs::is_directory(buildDataDir, ec))
        return buildDataDir;
    return ".";
}

} // namespace tarn
