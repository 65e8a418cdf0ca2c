// icon_test.cpp -- the desktop icon drawn at each size
#include "tools/assetgen/icon.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(Icon, EachSizeIsARoundPictureWithTheFighterInIt)
{
    for (int size : assetgen::kIconSizes) {
        SCOPED_TRACE(size);
        const RgbaPicture icon = assetgen::DrawIcon(size);
        ASSERT_EQ(icon.width, static_cast<uint32_t>(size));
        ASSERT_EQ(icon.pixels.size(), static_cast<size_t>(size) * size * 4);
        const auto alpha = [&](int x, int y) { return icon.pixels[(static_cast<size_t>(y) * size + x) * 4 + 3]; };
        EXPECT_EQ(alpha(0, 0), 0);
        EXPECT_EQ(alpha(size - 1, size - 1), 0);
        EXPECT_EQ(alpha(size / 2, size / 2), 255);
        // Colours beyond the sky's blues and the rim's gold: the fighter is there.
        int skin = 0;
        for (size_t i = 0; i < icon.pixels.size(); i += 4)
            skin += icon.pixels[i] > 150 && icon.pixels[i + 2] < 140 && icon.pixels[i + 1] < 170;
        EXPECT_GT(skin, size / 4);
    }
}

} // namespace
} // namespace tarn
