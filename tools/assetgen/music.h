// music.h -- "TEMA1.XM": the theme, composed as patterns over synthesised instruments
#pragma once

#include "formats/xm_writer.h"

namespace tarn::assetgen {

XmModuleSpec ComposeTheme();

} // namespace tarn::assetgen
