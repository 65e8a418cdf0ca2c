// xmplay_options.cpp -- parsing the module player's command line
#include "tools/xmplay/xmplay_options.h"

#include <charconv>
#include <cmath>

namespace tarn {
namespace {

bool ParseUnsigned(const std::string &text, uint32_t &value)
{
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

bool ParseSeconds(const std::string &text, double &value)
{
    const char *end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end && std::isfinite(value) && value > 0;
}

// The options that shape --render's output make no sense elsewhere: say so rather than ignore them.
bool CheckModeOptions(const XmplayOptions &options, bool renderOnly, std::string &error)
{
    if (options.mode != XmplayMode::Render && renderOnly) {
        error = "--rate, --mono and --8bit apply only to --render";
        return false;
    }
    if (options.mode != XmplayMode::Info && options.json) {
        error = "--json applies only to --info";
        return false;
    }
    if (options.mode == XmplayMode::Info && (options.seconds > 0 || options.loops != 1)) {
        error = "--loops and --seconds do not apply to --info";
        return false;
    }
    return true;
}

} // namespace

bool ParseXmplayOptions(const std::vector<std::string> &args, XmplayOptions &options, std::string &error)
{
    bool renderOnly = false;
    bool modeGiven = false;
    std::vector<std::string> files;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                error = "option '" + arg + "' needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        auto setMode = [&](XmplayMode mode) {
            if (modeGiven && options.mode != mode) {
                error = "--render and --info cannot be combined";
                return false;
            }
            modeGiven = true;
            options.mode = mode;
            return true;
        };
        std::string text;
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--render") {
            if (!setMode(XmplayMode::Render) || !value(options.wavOut))
                return false;
        } else if (arg == "--info") {
            if (!setMode(XmplayMode::Info))
                return false;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--rate") {
            if (!value(text))
                return false;
            if (!ParseUnsigned(text, options.rate) || (options.rate != 44100 && options.rate != 22050)) {
                error = "--rate must be 44100 or 22050, not '" + text + "'";
                return false;
            }
            renderOnly = true;
        } else if (arg == "--mono") {
            options.mono = renderOnly = true;
        } else if (arg == "--8bit") {
            options.eightBit = renderOnly = true;
        } else if (arg == "--loops") {
            if (!value(text))
                return false;
            if (!ParseUnsigned(text, options.loops) || options.loops == 0) {
                error = "--loops must be a whole number of at least 1, not '" + text + "'";
                return false;
            }
        } else if (arg == "--seconds") {
            if (!value(text))
                return false;
            if (!ParseSeconds(text, options.seconds)) {
                error = "--seconds must be a number above 0, not '" + text + "'";
                return false;
            }
        } else if (arg.size() > 1 && arg[0] == '-') {
            error = "unknown option '" + arg + "'";
            return false;
        } else {
            files.push_back(arg);
        }
    }
    if (options.help || options.version)
        return true;
    if (files.size() != 1) {
        error = files.empty() ? "no module given" : "one module at a time, not " + std::to_string(files.size());
        return false;
    }
    options.module = files[0];
    return CheckModeOptions(options, renderOnly, error);
}

const char *XmplayUsage()
{
    return "Usage: xmplay [OPTIONS] FILE.xm\n"
           "Plays a FastTracker 2 module, renders it to a WAV file, or describes it.\n"
           "\n"
           "  (no mode)            play through the audio device: space pauses, q quits,\n"
           "                       left/right jump to the previous/next order entry\n"
           "  --render OUT.wav     render without a device, as fast as possible\n"
           "  --info               print the header, orders, patterns, instruments, samples\n"
           "                       and the song's length\n"
           "  --json               with --info: the same as JSON\n"
           "  --rate 44100|22050   --render's sample rate (default 44100)\n"
           "  --mono               --render in mono (default stereo)\n"
           "  --8bit               --render 8-bit unsigned samples (default 16-bit)\n"
           "  --loops N            play the song N times round (default 1: stop when it first\n"
           "                       returns to a row it has played, or stops on a row)\n"
           "  --seconds S          stop after S seconds at most\n"
           "  --help, --version\n"
           "\n"
           "Exit codes: 0 done, 1 the module or the output was refused, 2 a bad command line.\n";
}

} // namespace tarn
