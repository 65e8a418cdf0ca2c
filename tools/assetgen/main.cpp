// main.cpp -- assetgen: writes the game's data files into a folder, and a contact sheet on request
#include "tools/assetgen/contact_sheet.h"
#include "tools/assetgen/game_data.h"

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
    std::fprintf(stderr, "usage: assetgen OUTDIR [--sheet FILE.bmp]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    using namespace tarn::assetgen;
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
        if (!WriteFile(argv[3], MakeContactSheet(banks))) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
