// command_line.cpp -- sprtool's command line: the commands, their arguments, help and version
#include "tools/sprtool/commands.h"

#include <cstdlib>

namespace tarn {

namespace {

constexpr const char *kHelp = R"(usage: sprtool COMMAND ARGUMENTS

commands:
  info BANK.SPR                 list the frames (type, size, palette, picture) and palettes
  sheet BANK.SPR OUT.bmp [--effect 0xML]
                                draw every frame as the game does, over a checkerboard, under
                                its number; the effect byte: M the mode (0 opaque, 1 three-
                                quarter, 2 half, 3 quarter, 4..F nothing), L the level (0 or 9
                                full brightness, 1 black, 2..8 darker)
  picture FILE                  decode a GIF or PCX as the game does: width, height, bits per
                                pixel, CRC-32 of the visible pixels and of the palette
  check BANK.SPR                which frames the game draws for each pose (idle, walk, crouch,
                                jump, attacks, hits, knock-out, the scene), and which of them
                                are missing or of an unexpected size
  pack MANIFEST OUT.SPR [--nearest]
                                build a bank from the GIF, PCX or PNG pictures a manifest lists,
                                and its palette file (OUT up to the first dot of its name, then
                                .PAL); each colour becomes the palette entry that equals it, and
                                a colour in no entry is refused, or with --nearest takes the
                                nearest entry
  unpack BANK.SPR DIR           write every frame and palette as a PNG into DIR, with the
                                pictures the bank names and a manifest DIR/bank.txt from which
                                pack makes the same bank again

manifest lines (paths relative to the manifest's folder; # starts a comment):
  palette N FILE [shaded]       palette N (0, 1, 2... in order) takes FILE's colours; shaded
                                palettes can be darkened and blended
  frame N FILE [transparent I] [palette P] [type T]
                                frame N (0..65535; frame 0 is required) takes FILE's pixels
                                in the colours of palette P (default 0); FILE's index I, and
                                PNG pixels of alpha 0, become transparent (I is the key colour
                                of a picture frame); type T (default 5, the
                                run-length frame the game draws; 21 draws with effect 0 only;
                                8 names FILE as a picture, a GIF or PCX that must then sit
                                beside the bank)

options:
  --help                        show this help
  --version                     show the version

exit codes: 0 done, 1 input refused (one line on stderr says why), 2 bad command line
)";

int Usage(std::ostream &err, const std::string &problem)
{
    err << "sprtool: " << problem << " (sprtool --help lists the commands)\n";
    return kExitUsage;
}

// "0x21", "33": an effect byte.
bool ParseEffect(const std::string &text, uint8_t &effect)
{
    if (text.empty())
        return false;
    char *end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 0);
    if (*end != '\0' || value > 255 || text[0] == '-' || text[0] == '+')
        return false;
    effect = static_cast<uint8_t>(value);
    return true;
}

// The command's words that are not options; options other than `--effect` and `--nearest` are
// refused.
bool SplitArguments(const std::vector<std::string> &args, std::vector<std::string> &words, std::string &effect,
    bool &nearest, std::string &problem)
{
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--nearest") {
            nearest = true;
        } else if (arg == "--effect") {
            if (i + 1 == args.size()) {
                problem = "--effect needs a value such as 0x21";
                return false;
            }
            effect = args[++i];
        } else if (arg.size() > 1 && arg[0] == '-') {
            problem = "unknown option '" + arg + "'";
            return false;
        } else {
            words.push_back(arg);
        }
    }
    return true;
}

} // namespace

int RunSprtool(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (args.empty())
        return Usage(err, "no command");
    // Help and version win wherever they stand, as in "sprtool pack --help".
    for (const std::string &arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << kHelp;
            return kExitDone;
        }
        if (arg == "--version") {
            out << "sprtool " << TARN_VERSION << "\n";
            return kExitDone;
        }
    }
    const std::string &command = args[0];
    std::vector<std::string> words;
    std::string effectText, problem;
    PackOptions packOptions;
    if (!SplitArguments(args, words, effectText, packOptions.nearest, problem))
        return Usage(err, problem);
    if (!effectText.empty() && command != "sheet")
        return Usage(err, "--effect is an option of sheet only");
    if (packOptions.nearest && command != "pack")
        return Usage(err, "--nearest is an option of pack only");

    struct Shape {
        const char *name;
        size_t words;
        const char *arguments;
    };
    static constexpr Shape kShapes[] = {
        { "info", 1, "BANK.SPR" },
        { "sheet", 2, "BANK.SPR OUT.bmp" },
        { "picture", 1, "FILE" },
        { "pack", 2, "MANIFEST OUT.SPR [--nearest]" },
        { "unpack", 2, "BANK.SPR DIR" },
        { "check", 1, "BANK.SPR" },
    };
    const Shape *shape = nullptr;
    for (const Shape &s : kShapes)
        if (command == s.name)
            shape = &s;
    if (!shape)
        return Usage(err, "unknown command '" + command + "'");
    if (words.size() != shape->words)
        return Usage(err, std::string("usage: sprtool ") + shape->name + " " + shape->arguments);

    if (command == "info")
        return RunInfo(words[0], out, err);
    if (command == "picture")
        return RunPicture(words[0], out, err);
    if (command == "pack")
        return RunPack(words[0], words[1], out, err, packOptions);
    if (command == "unpack")
        return RunUnpack(words[0], words[1], out, err);
    if (command == "check")
        return RunCheck(words[0], out, err);
    uint8_t effect = 0;
    if (!effectText.empty() && !ParseEffect(effectText, effect))
        return Usage(err, "--effect '" + effectText + "' is not a byte such as 0x21");
    return RunSheet(words[0], words[1], effect, out, err);
}

} // namespace tarn
