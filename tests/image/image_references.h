// image_references.h -- the reference table of the picture corpus (images-reference.tsv)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn::test {

// One line of images-reference.tsv: what established decoders made of a corpus picture.
struct ImageReference {
    std::string file; // "gif/NAME" or "pcx/NAME", relative to the corpus folder
    bool accepted = false; // whether the engine is expected to take it
    uint32_t width = 0;
    uint32_t visibleWidth = 0;
    uint32_t height = 0;
    unsigned bits = 0;
    uint32_t pixelsCrc = 0;
    uint32_t paletteCrc = 0;
};

// The lines of the table at `path`; empty when it cannot be read.
std::vector<ImageReference> ReadImageReferences(const std::string &path);

} // namespace tarn::test
