// picture_files.cpp -- reading the corpus pictures for the benchmarks
#include "bench/image/picture_files.h"

#include "engine/image/image.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace tarn::bench {

std::vector<PictureFile> LoadPictureFiles(const std::string &corpusDir)
{
    std::vector<PictureFile> files;
    for (const char *folder : { "gif", "pcx" }) {
        const std::filesystem::path dir = std::filesystem::path(corpusDir) / folder;
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto &entry : std::filesystem::directory_iterator(dir)) {
            PictureFile file;
            file.name = std::string(folder) + "/" + entry.path().filename().string();
            // The kind comes from the folder rather than the extension: "gif" starts with 'g',
            // "pcx" does not.
            file.gif = folder[0] == 'g';
            std::ifstream in(entry.path(), std::ios::binary);
            // The whole file is read into memory, and the entry is kept only if Image::Load
            // accepts those bytes, so no benchmark times a rejected picture.
            file.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            MemorySource source(file.bytes.data(), file.bytes.size());
            Image image;
            if (image.Load(source))
                files.push_back(std::move(file));
        }
    }
    // Directory order is unspecified, so sorting makes names and run order stable; the folder
    // prefix puts every gif/ entry before any pcx/ one.
    std::sort(files.begin(), files.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
    return files;
}

} // namespace tarn::bench
