// command_line.cpp -- sprtool's command line: the commands, their arguments, help and version
#include "tools/sprtool/commands.h"

#include "app/command_line.h"

#include <algorithm>
#include <cstdlib>

namespace tarn {

namespace {

// What the table reads: a command's words and options.
struct Given {
    std::string words[2];
    std::string effect;
    PackOptions pack;
};

// The commands, their words and options, each with its line in --help. The manual page and the
// documentation's option table are checked against what it declares.
void DeclareCommands(CLI::App &app, Given &given)
{
    app.set_help_flag(); // --help and --version are read before the table: they win wherever they stand
    app.add_flag("-h,--help")->description("show this help");
    app.add_flag("--version")->description("show the version");
    // One command at a time: a later word that names another command is a word of the first.
    app.require_subcommand(0, 1);
    const auto command = [&app, &given](const char *name, std::vector<const char *> words, const char *meaning) {
        CLI::App *sub = app.add_subcommand(name, meaning);
        for (size_t i = 0; i < words.size(); ++i)
            sub->add_option(words[i], given.words[i])->required();
        return sub;
    };
    command("info", { "BANK.SPR" }, "list the frames (type, size, palette, picture) and palettes");
    command("sheet", { "BANK.SPR", "OUT.bmp" },
        "draw every frame as the game does, over a checkerboard, under its number; the effect byte: M the mode (0 "
        "opaque, 1 three-quarter, 2 half, 3 quarter, 4..F nothing), L the level (0 or 9 full brightness, 1 black, "
        "2..8 darker)")
        ->add_option("--effect", given.effect, "with sheet: draw with this effect byte (default 0)")
        ->type_name("0xML");
    command("picture", { "FILE" },
        "decode a GIF or PCX as the game does: width, height, bits per pixel, CRC-32 of the visible pixels and of "
        "the palette");
    command("check", { "BANK.SPR" },
        "which frames the game draws for each pose (idle, walk, crouch, jump, attacks, hits, knock-out, the scene), "
        "and which of them are missing or of an unexpected size");
    command("pack", { "MANIFEST", "OUT.SPR" },
        "build a bank from the GIF, PCX or PNG pictures a manifest lists, and its palette file (OUT up to the first "
        "dot of its name, then .PAL); each colour becomes the palette entry that equals it, and a colour in no "
        "entry is refused, or with --nearest takes the nearest entry")
        ->add_flag("--nearest", given.pack.nearest, "with pack: a colour in no palette entry takes the nearest one");
    command("unpack", { "BANK.SPR", "DIR" },
        "write every frame and palette as a PNG into DIR, with the pictures the bank names and a manifest "
        "DIR/bank.txt from which pack makes the same bank again");
}

std::vector<CLI::App *> Commands(CLI::App &app)
{
    return app.get_subcommands([](CLI::App *) { return true; });
}

// "sheet BANK.SPR OUT.bmp [--effect 0xML]"
std::string CommandTerm(const CLI::App &command)
{
    std::string term = command.get_name();
    for (const CLI::Option *option : command.get_options())
        term += option->nonpositional() ? " [" + OptionTerm(*option) + "]" : " " + option->get_name();
    return term;
}

constexpr size_t kColumn = 32;
constexpr size_t kWidth = 100;

std::string HelpText()
{
    CLI::App app;
    Given unused;
    DeclareCommands(app, unused);
    std::string text = "usage: sprtool COMMAND ARGUMENTS\n\ncommands:\n";
    for (const CLI::App *command : Commands(app))
        text += HelpEntry(CommandTerm(*command), command->get_description(), kColumn, kWidth);
    text += "\noptions:\n";
    for (const CLI::App *command : Commands(app))
        text += OptionEntries(*command, kColumn, kWidth);
    text += OptionEntries(app, kColumn, kWidth);
    text += "\nmanifest lines (paths relative to the manifest's folder; # starts a comment):\n";
    text += HelpEntry("palette N FILE [shaded]",
        "palette N (0, 1, 2... in order) takes FILE's colours; shaded palettes can be darkened and blended", kColumn,
        kWidth);
    text += HelpEntry("frame N FILE [transparent I] [palette P] [type T]",
        "frame N (0..65535; frame 0 is required) takes FILE's pixels in the colours of palette P (default 0); "
        "FILE's index I, and PNG pixels of alpha 0, become transparent (I is the key colour of a picture frame); "
        "type T (default 5, the run-length frame the game draws; 21 draws with effect 0 only; 8 names FILE as a "
        "picture, a GIF or PCX that must then sit beside the bank)",
        kColumn, kWidth);
    return text + "\nexit codes: 0 done, 1 input refused (one line on stderr says why), 2 bad command line\n";
}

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

// Why the command's words cannot be read: an option the command lacks (another command's, or
// none's) or a value missing.
std::string DescribeMisread(CLI::App &app, const Misread &misread)
{
    if (misread.kind == Misread::Kind::MissingValue)
        return misread.word + " needs a value such as 0x21"; // --effect is the one option with a value
    for (const CLI::App *command : Commands(app)) {
        if (command->get_option_no_throw(misread.word))
            return misread.word + " is an option of " + command->get_name() + " only";
    }
    return "unknown option '" + misread.word + "'";
}

} // namespace

int RunSprtool(const std::vector<std::string> &args, std::ostream &out, std::ostream &err)
{
    if (args.empty())
        return Usage(err, "no command");
    // Help and version win wherever they stand, as in "sprtool pack --help".
    for (const std::string &arg : args) {
        if (arg == "--help" || arg == "-h") {
            out << HelpText();
            return kExitDone;
        }
        if (arg == "--version") {
            out << "sprtool " << TARN_VERSION << "\n";
            return kExitDone;
        }
    }
    CLI::App app;
    Given given;
    DeclareCommands(app, given);
    const std::vector<CLI::App *> commands = Commands(app);
    const auto named = std::find_if(
        commands.begin(), commands.end(), [&args](const CLI::App *command) { return command->get_name() == args[0]; });
    if (named == commands.end())
        return Usage(err, "unknown command '" + args[0] + "'");
    const CLI::App &command = **named;
    if (const Misread misread = FindMisread(command, args, 1); misread.kind != Misread::Kind::None)
        return Usage(err, DescribeMisread(app, misread));
    // With every option known, what is left to go wrong is the number of words.
    std::string wrongWords;
    if (!ReadTable(app, args, wrongWords))
        return Usage(err, "usage: sprtool " + CommandTerm(command));

    const std::string &name = command.get_name();
    const std::string(&words)[2] = given.words;
    if (name == "info")
        return RunInfo(words[0], out, err);
    if (name == "picture")
        return RunPicture(words[0], out, err);
    if (name == "pack")
        return RunPack(words[0], words[1], out, err, given.pack);
    if (name == "unpack")
        return RunUnpack(words[0], words[1], out, err);
    if (name == "check")
        return RunCheck(words[0], out, err);
    uint8_t effect = 0;
    if (!given.effect.empty() && !ParseEffect(given.effect, effect))
        return Usage(err, "--effect '" + given.effect + "' is not a byte such as 0x21");
    return RunSheet(words[0], words[1], effect, out, err);
}

} // namespace tarn
