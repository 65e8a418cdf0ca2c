// main.cpp -- assetgen: writes the game's data files into a folder, and a contact sheet on request
#include "tools/assetgen/contact_sheet.h"
#include "tools/assetgen/game_data.h"
#include "tools/assetgen/icon.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

bool WriteFile(const std::string &path, const std::vector<uint8_t> &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Usage()
{
    std::fprintf(stderr, "usage: assetgen OUTDIR [--sheet FILE.bmp]\n       assetgen --icons OUTDIR\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarn::assetgen;
    // The desktop's icons: tarnholme-SIZE.png for each size.
    if (argc == 3 && std::strcmp(argv[1], "--icons") == 0) {
        std::error_code ignored;
        std::filesystem::create_directories(argv[2], ignored);
        for (int size : kIconSizes) {
            const std::string path = std::string(argv[2]) + "/tarnholme-" + std::to_string(size) + ".png";
            if (!WriteFile(path, tarn::EncodePng(DrawIcon(size)))) {
                std::fprintf(stderr, "assetgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--sheet") == 0))
        return Usage();
    const std::string folder = argv[1];
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const GameData data = MakeGameData();
    for (const GameFile &file : EncodeGameFiles(data)) {
        if (!WriteFile(folder + "/" + file.name, file.bytes)) {
            std::fprintf(stderr, "assetgen: cannot write %s/%s\n", folder.c_str(), file.name.c_str());
            return 1;
        }
    }
    if (argc == 4) {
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
        if (!WriteFile(argv[3], MakeContactSheet(banks, scenes))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
