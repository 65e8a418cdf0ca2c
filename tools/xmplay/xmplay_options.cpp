// xmplay_options.cpp -- the module player's command line: its option table and what it allows
#include "tools/xmplay/xmplay_options.h"

#include "app/command_line.h"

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

// What the table reads besides the options' own fields.
struct Given {
    std::vector<std::string> files; // the words that are not options
    bool mode = false; // --render or --info
    bool renderOnly = false; // --rate, --mono or --8bit
};

// The option table: each option, the name of its value, its line in --help, and where its value
// goes. The manual page and the documentation's option table are checked against it.
void DeclareOptions(CLI::App &app, XmplayOptions &options, Given &given)
{
    app.set_help_flag(); // --help is an option of the table like any other
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // A second mode is refused where it is given; the same mode twice is no conflict.
    const auto setMode = [&options, &given](XmplayMode mode) {
        if (given.mode && options.mode != mode)
            RefuseValue("--render and --info cannot be combined");
        given.mode = true;
        options.mode = mode;
    };
    AddHandledOption(app, "--render", "OUT.wav", "render without a device, as fast as possible",
        [&options, setMode](const std::string &file) {
            setMode(XmplayMode::Render);
            options.wavOut = file;
        });
    app.add_flag_callback(
           "--info", [setMode] { setMode(XmplayMode::Info); },
           "print the header, orders, patterns, instruments, samples and the song's length")
        ->trigger_on_parse();
    app.add_flag("--json", options.json, "with --info: the same as JSON");
    AddHandledOption(app, "--rate", "44100|22050", "--render's sample rate (default 44100)",
        [&options, &given](const std::string &text) {
            if (!ParseUnsigned(text, options.rate) || (options.rate != 44100 && options.rate != 22050))
                RefuseValue("--rate must be 44100 or 22050, not '" + text + "'");
            given.renderOnly = true;
        });
    app.add_flag_callback(
        "--mono", [&] { options.mono = given.renderOnly = true; }, "--render in mono (default stereo)");
    app.add_flag_callback(
        "--8bit", [&] { options.eightBit = given.renderOnly = true; },
        "--render 8-bit unsigned samples (default 16-bit)");
    AddHandledOption(app, "--loops", "N",
        "play the song N times round (default 1: stop when it first returns to a row it has played, or stops on a "
        "row)",
        [&options](const std::string &text) {
            if (!ParseUnsigned(text, options.loops) || options.loops == 0)
                RefuseValue("--loops must be a whole number of at least 1, not '" + text + "'");
        });
    AddHandledOption(app, "--seconds", "S", "stop after S seconds at most", [&options](const std::string &text) {
        if (!ParseSeconds(text, options.seconds))
            RefuseValue("--seconds must be a number above 0, not '" + text + "'");
    });
    app.add_flag("-h,--help", options.help, "show this help and exit");
    app.add_flag("--version", options.version, "show the version and exit");
    app.add_option("FILE.xm", given.files);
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
    CLI::App app;
    Given given;
    DeclareOptions(app, options, given);
    if (const Misread misread = FindMisread(app, args); misread.kind != Misread::Kind::None) {
        error = DescribeMisread(misread);
        return false;
    }
    if (!ReadTable(app, args, error))
        return false;
    if (options.help || options.version)
        return true;
    if (given.files.size() != 1) {
        error = given.files.empty() ? "no module given"
                                    : "one module at a time, not " + std::to_string(given.files.size());
        return false;
    }
    options.module = given.files[0];
    return CheckModeOptions(options, given.renderOnly, error);
}

const char *XmplayUsage()
{
    static const std::string text = [] {
        CLI::App app;
        XmplayOptions unused;
        Given given;
        DeclareOptions(app, unused, given);
        return "Usage: xmplay [OPTIONS] FILE.xm\n"
               "Plays a FastTracker 2 module, renders it to a WAV file, or describes it.\n"
               "\n"
            + HelpEntry("(no mode)",
                "play through the audio device: space pauses, q quits, left/right jump to the previous/next order "
                "entry",
                23, 100)
            + OptionEntries(app, 23, 100)
            + "\n"
              "Exit codes: 0 done, 1 the module or the output was refused, 2 a bad command line.\n";
    }();
    return text.c_str();
}

} // namespace tarn
