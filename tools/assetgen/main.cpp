// main.cpp -- assetgen: writes the game's data files into a folder, and a contact sheet on request
#include "tools/assetgen/contact_sheet.h"
#include "tools/assetgen/game_data.h"
#include "tools/assetgen/icon.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Opens with truncation, so an existing file is replaced, and an empty vector leaves an empty
// file. The result is the stream's state after the write: false if the file could not be opened or
// the write failed.
bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

constexpr const char *kHelp = R"(usage: assetgen OUTDIR [--sheet FILE.bmp] [--icons DIR]
       assetgen --icons DIR

Writes the game's data into OUTDIR (made when missing): GRUNDA.SPR, GRUNDAB.SPR with their .PAL
files, the scene GRUNDA.GIF, TEMA1.XM, SFX.DAT and the demo fight DEMO.KEYS.

options:
  --sheet FILE.bmp              also write a contact sheet: every frame of both banks under its
                                number, with the game's view at the top
  --help                        show this help

exit codes: 0 done, 1 a file could not be written, 2 bad command line
)";

// Reports the problem on stderr and returns 2, the bad-command-line exit code, so callers can
// simply `return Usage(...)`.
int Usage(const std::string &problem)
{
    std::fprintf(stderr, "assetgen: %s (assetgen --help says how to call it)\n", problem.c_str());
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarn::assetgen;
    std::string folder, sheet, icons;
    // Arguments may come in any order. `--help` ends the run with 0 wherever it appears, even
    // after an argument that would otherwise be rejected.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--sheet" || arg == "--icons") {
            // An option given as the last argument has no value to take. Otherwise `++i` consumes
            // the next argument as its value, even if it starts with '-'.
            if (i + 1 == argc)
                return Usage(arg + (arg == "--sheet" ? " needs a file name" : " needs a folder"));
            (arg == "--sheet" ? sheet : icons) = argv[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            // Anything else that looks like an option is one we do not know, never a folder name.
            return Usage("unknown option '" + arg + "'");
        } else if (folder.empty()) {
            // The first bare argument is the output folder; a second one is rejected below.
            folder = arg;
        } else {
            return Usage("one output folder only ('" + folder + "' and '" + arg + "')");
        }
    }
    // Icons are written before the game data. A failure from `create_directories` is ignored,
    // because it shows up as a failed write, which exits with 1.
    if (!icons.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(icons, ignored);
        for (int size : kIconSizes) {
            const std::string path = icons + "/tarnholme-" + std::to_string(size) + ".png";
            if (!WriteFile(path, tarn::EncodePng(DrawIcon(size)))) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        // With `--icons` and no output folder, the run ends here without an error.
        if (folder.empty())
            return 0;
    }
    if (folder.empty())
        return Usage("no output folder");
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const GameData data = MakeGameData();
    // Stops at the first file that fails; files already written stay on disk.
    for (const GameFile &file : EncodeGameFiles(data)) {
        if (!WriteFile(folder + "/" + file.name, file.bytes)) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(), file.name.c_str());
            return 1;
        }
    }
    if (!sheet.empty()) {
        // Each SheetBank points into `data`, and each scene points at `banks[i]`. So `data` must
        // outlive `MakeContactSheet`, and `banks` must not grow once the scenes are built.
        const std::vector<SheetBank> banks {
            { "GRUNDA", &data.firstBank, &data.firstPalette, { { kBackgroundFile, &data.background } } },
            { "GRUNDAB", &data.secondBank, &data.secondPalette, { { kBackgroundFile, &data.background } } },
        };
        // The match as it starts, and two strikes landing at close range.
        const std::vector<SheetScene> scenes {
            { &banks[0], kBackgroundSprite, -200, { { &banks[0], 9, 0, 80 }, { &banks[1], 9, 230, 80 } } },
            { &banks[0], kBackgroundSprite, -120, { { &banks[0], 31, 80, 80 }, { &banks[1], 36, 105, 80 } } },
            { &banks[0], kBackgroundSprite, -40, { { &banks[0], 34, 100, 80 }, { &banks[1], 26, 125, 80 } } },
        };
        // The sheet is written only after every game file has been written.
        if (!WriteFile(sheet, MakeContactSheet(banks, scenes))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", sheet.c_str());
            return 1;
        }
    }
    return 0;
}
