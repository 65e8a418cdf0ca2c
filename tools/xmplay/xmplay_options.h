// xmplay_options.h -- the module player's command line
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarn {

enum class XmplayMode : uint8_t { Play, Render, Info };

struct XmplayOptions {
    bool help = false;
    bool version = false;
    XmplayMode mode = XmplayMode::Play;
    std::string module; // the .xm file
    std::string wavOut; // --render's output
    bool json = false; // --info as JSON
    uint32_t rate = 44100; // 44100 or 22050
    bool mono = false;
    bool eightBit = false;
    uint32_t loops = 1; // rounds of the song before it ends
    double seconds = 0; // a cap on the length; 0: none
};

// Parses the arguments after the program name; false with `error` set (one line) for an unknown
// option, a bad or missing value, or a missing module.
bool ParseXmplayOptions(const std::vector<std::string> &args, XmplayOptions &options, std::string &error);

// The --help text.
const char *XmplayUsage();

} // namespace tarn
