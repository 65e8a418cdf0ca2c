// picture_files.h -- the corpus pictures that the readers accept, read into memory for timing
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::bench {

struct PictureFile {
    std::string name; // "gif/NAME.gif" or "pcx/NAME.pcx"
    bool gif = false;
    std::vector<uint8_t> bytes;
};

// Every picture under `corpusDir`/gif and /pcx that Image::Load accepts, sorted by name; empty
// when the corpus is absent.
std::vector<PictureFile> LoadPictureFiles(const std::string &corpusDir);

} // namespace tarn::bench
