// background.h -- the scene behind the fighters: sky, the castle above the tarn, hills and arena
#pragma once

#include "tools/formats/indexed_picture.h"

namespace tarn::assetgen {

// The scene is twice the screen's width, the game scrolling it by -320..0.
constexpr int kSceneWidth = 640;
constexpr int kSceneHeight = 200;
// The row below the fighters' feet: the game draws them from y = 80, and their frames end on the
// bottom row, so the arena's front edge lies here.
constexpr int kGroundLine = 80 + 104;
// A palette index the scene never uses, for the picture frame's colour key.
constexpr uint8_t kSceneKeyIndex = 255;

IndexedPicture DrawBackground();

} // namespace tarn::assetgen
