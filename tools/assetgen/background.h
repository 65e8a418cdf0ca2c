// background.h -- the scene behind the fighters: sky, the castle above the tarn, hills and arena
#pragma once

#include "formats/indexed_picture.h"

namespace tarn::assetgen {

// The scene is twice the screen's width, the game scrolling it by -320..0.
constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 200;
// The row below the fighters' feet: the game draws them from y = 80, and their frames end on the
// bottom row, so the arena's front edge lies here.
constexpr int kGroundLine = 80 + 104;
// The picture frame's colour key: palette entry 0, a magenta that no pixel of the scene uses and
// whose 16-bit pixel no other colour of the scene shares, so the whole scene is drawn.
constexpr uint8_t kSceneKeyIndex = 0;

IndexedPicture DrawBackground();

} // namespace tarn::assetgen
