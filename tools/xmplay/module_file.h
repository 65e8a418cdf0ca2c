// module_file.h -- how xmplay opens a module: the signature first, then the engine's loader
#pragma once

#include "engine/music/xm_module.h"

#include <string>

namespace tarn {

// The 17 bytes every XM file begins with.
inline constexpr char kXmSignature[] = "Extended Module: ";

// Loads `path` into `module`. A file that does not begin with the module signature is refused as
// "not an XM module" before the loader sees it (the engine's loader itself does not look at the
// signature); otherwise the loader's reason is given. `refusal` is "PATH: reason", one line.
bool LoadModuleFile(const std::string &path, XmModule &module, std::string &refusal);

} // namespace tarn
