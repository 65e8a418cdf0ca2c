// module_info.h -- a loaded module described for people (a table) and for scripts (JSON)
#pragma once

#include "engine/music/song_end.h"
#include "engine/music/xm_module.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace tarn {

// The song length that --info reports is measured at this rate, 16-bit stereo.
constexpr uint32_t kInfoRate = 44100;

// A name field of a module as readable text: up to its first NUL, trailing spaces dropped, bytes
// 0x80 and above taken as Latin-1 and written as UTF-8, control bytes shown as '.'.
std::string DisplayName(const char *name, size_t size);

// `bytes` as a JSON string literal, quotes included: quote and backslash escaped, control bytes
// as \u00XX, bytes 0x80 and above as \u00XX of their Latin-1 meaning, so that any name gives
// valid JSON.
std::string JsonString(std::string_view bytes);

// Loop kind of a sample as a word: "none", "forward" or "pingpong".
const char *LoopKindName(const XmSample &sample);

// The header, orders, patterns, instruments and samples, and the length, as aligned tables.
std::string DescribeModule(std::string_view file, const XmModule &module, const SongLength &length);
// The same as one JSON object; names are their bytes up to the first NUL without the padding
// spaces.
std::string DescribeModuleJson(std::string_view file, const XmModule &module, const SongLength &length);

} // namespace tarn
