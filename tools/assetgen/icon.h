// icon.h -- the game's icon for the desktop: fighter 1 striking, on a round dusk sky
#pragma once

#include "formats/png_writer.h"

namespace tarn::assetgen {

// The sizes the desktop entry's icon is drawn at.
constexpr int kIconSizes[] = { 32, 64, 128 };

// The icon, `size` x `size` pixels, transparent outside its disc.
RgbaPicture DrawIcon(int size);

} // namespace tarn::assetgen
