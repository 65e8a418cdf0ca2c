// corpus_test.cpp -- every GIF and PCX picture of the shared corpus against its reference decode
#include "engine/image/image.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tarn {
namespace {

// One line of images-reference.tsv.
struct Reference {
    std::string file;
    bool accepted = false;
    uint32_t width = 0;
    uint32_t visibleWidth = 0;
    uint32_t height = 0;
    unsigned bits = 0;
    uint32_t pixelsCrc = 0;
    uint32_t paletteCrc = 0;
};

std::vector<Reference> ReadReferences(const std::string &path)
{
    std::vector<Reference> references;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line); // column names
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Reference r;
        std::string format, pixelsCrc, paletteCrc;
        int accepted = 0;
        if (!(fields >> r.file >> format >> accepted >> r.width >> r.visibleWidth >> r.height >> r.bits >> pixelsCrc
                >> paletteCrc))
            continue;
        r.accepted = accepted != 0;
        r.pixelsCrc = static_cast<uint32_t>(std::stoul(pixelsCrc, nullptr, 16));
        r.paletteCrc = static_cast<uint32_t>(std::stoul(paletteCrc, nullptr, 16));
        references.push_back(r);
    }
    return references;
}

TEST(PictureCorpus, EveryPictureDecodesAsTheReferenceSays)
{
    const std::filesystem::path corpus = TARN_CORPUS_DIR;
    const std::filesystem::path table = corpus / "images-reference.tsv";
    if (!std::filesystem::exists(table))
        GTEST_SKIP() << "no picture corpus at " << corpus << " (images-reference.tsv missing)";
    const std::vector<Reference> references = ReadReferences(table.string());
    ASSERT_FALSE(references.empty());

    // Every picture in the folders must have a reference line, so none goes untested.
    std::set<std::string> listed;
    for (const Reference &r : references)
        listed.insert(r.file);
    for (const char *folder : { "gif", "pcx" })
        for (const auto &entry : std::filesystem::directory_iterator(corpus / folder))
            EXPECT_TRUE(listed.count(std::string(folder) + "/" + entry.path().filename().string())) << entry.path();

    for (const Reference &r : references) {
        SCOPED_TRACE(r.file);
        Image image;
        PictureError error = PictureError::None;
        const int result = image.Load((corpus / r.file).string().c_str(), &error);
        if (!r.accepted) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(image.pixels, nullptr);
            continue;
        }
        ASSERT_EQ(result, 1) << DescribePictureError(error);
        EXPECT_EQ(image.width, r.width);
        EXPECT_EQ(image.height, r.height);
        EXPECT_EQ(image.bitsPerPixel, r.bits);

        // Visible columns only: padded PCX lines are wider than the picture.
        const size_t bytesPerPixel = image.bitsPerPixel == 24 ? 3 : 1;
        std::vector<uint8_t> visible;
        for (uint32_t y = 0; y < image.height; ++y) {
            const uint8_t *row = image.pixels + size_t { y } * image.width * bytesPerPixel;
            visible.insert(visible.end(), row, row + size_t { r.visibleWidth } * bytesPerPixel);
        }
        EXPECT_EQ(test::Crc32(visible.data(), visible.size()), r.pixelsCrc);

        const bool gif = r.file.rfind("gif/", 0) == 0;
        const size_t paletteSize = image.bitsPerPixel == 24 ? 0 : gif ? size_t { 3 } << image.bitsPerPixel : 768;
        EXPECT_EQ(image.palette == nullptr, paletteSize == 0);
        EXPECT_EQ(test::Crc32(image.palette, paletteSize), r.paletteCrc);
    }
}

} // namespace
} // namespace tarn
