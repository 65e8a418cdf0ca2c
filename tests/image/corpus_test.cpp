// corpus_test.cpp -- every GIF and PCX picture of the shared corpus against its reference decode
#include "engine/image/image.h"
#include "formats/checksum.h"

#include "tests/image/image_references.h"
#include "tools/sprtool/picture_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace tarn {
namespace {

TEST(PictureCorpus, EveryPictureDecodesAsTheReferenceSays)
{
    const std::filesystem::path corpus = TARN_CORPUS_DIR;
    const std::filesystem::path table = corpus / "images-reference.tsv";
    if (!std::filesystem::exists(table))
        GTEST_SKIP() << "no picture corpus at " << corpus << " (images-reference.tsv missing)";
    const std::vector<test::ImageReference> references = test::ReadImageReferences(table.string());
    ASSERT_FALSE(references.empty());

    // Every picture in the folders must have a reference line, so none goes untested.
    std::set<std::string> listed;
    for (const test::ImageReference &r : references)
        listed.insert(r.file);
    for (const char *folder : { "gif", "pcx" })
        for (const auto &entry : std::filesystem::directory_iterator(corpus / folder))
            EXPECT_TRUE(listed.count(std::string(folder) + "/" + entry.path().filename().string())) << entry.path();

    for (const test::ImageReference &r : references) {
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
        EXPECT_EQ(VisiblePixelsCrc(image, r.visibleWidth), r.pixelsCrc);
        const size_t paletteSize = PaletteBytes(image, r.file.rfind("gif/", 0) == 0);
        EXPECT_EQ(image.palette == nullptr, image.bitsPerPixel == 24);
        EXPECT_EQ(Crc32(image.palette, paletteSize), r.paletteCrc);
    }
}

} // namespace
} // namespace tarn
