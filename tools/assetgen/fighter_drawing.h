// fighter_drawing.h -- a posed fighter drawn as outlined, shaded shapes, and the fighters' colours
#pragma once

#include "formats/spr_writer.h"
#include "tools/assetgen/fighter_pose.h"
#include "tools/assetgen/raster.h"

namespace tarn::assetgen {

// The materials of a fighter, each a ramp of kRampLength shades in the palette.
enum Material { kSkin, kTop, kTrousers, kGloves, kBoots, kHair, kBelt, kBand, kMaterialCount };

// One fighter's colours: a base colour per material.
struct ColourScheme {
    std::array<uint8_t, 3> base[kMaterialCount];
};

const ColourScheme &FirstFighterColours();
const ColourScheme &SecondFighterColours();

// The shaded palette of a scheme: the outline colour, then each material's ramp from dark to
// light.
PaletteSpec FighterPalette(const ColourScheme &scheme);

// The fighter in `pose`, facing right, on a kFrameWidth x kFrameHeight canvas.
Canvas DrawFighter(const Pose &pose);

} // namespace tarn::assetgen
