// command_line_test.cpp -- sprtool's command line: help, version and the usage errors
#include "tests/tools/sprtool/command_result.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Runs sprtool with the given words, as after the program name, and captures the result.
test::CommandResult Sprtool(const std::vector<std::string> &args)
{
    return test::Capture([&](std::ostream &out, std::ostream &err) { return RunSprtool(args, out, err); });
}

TEST(CommandLine, HelpAndVersion)
{
    const test::CommandResult help = Sprtool({ "--help" });
    EXPECT_EQ(help.code, kExitDone);
    // --help after a command prints the same text as --help alone.
    EXPECT_EQ(Sprtool({ "pack", "--help" }).out, help.out) << "help after a command";
    for (const char *word : { "info BANK.SPR", "sheet BANK.SPR OUT.bmp", "--effect", "picture FILE",
             "pack MANIFEST OUT.SPR", "palette N FILE [shaded]", "frame N FILE" })
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    const test::CommandResult version = Sprtool({ "--version" });
    EXPECT_EQ(version.code, kExitDone);
    // rfind from position 0 tests that the text starts with "sprtool ".
    EXPECT_EQ(version.out.rfind("sprtool ", 0), 0u);
}

TEST(CommandLine, WrongCommandLinesGiveOneLineAndExitCode2)
{
    // Every case is a usage error: the arguments are wrong before any file is opened.
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        { {}, "no command" },
        { { "draw", "A.SPR" }, "unknown command 'draw'" },
        { { "info" }, "usage: sprtool info BANK.SPR" },
        { { "info", "A.SPR", "B.SPR" }, "usage: sprtool info BANK.SPR" },
        { { "pack", "bank.txt" }, "usage: sprtool pack MANIFEST OUT.SPR [--nearest]" },
        { { "unpack", "A.SPR" }, "usage: sprtool unpack BANK.SPR DIR" },
        { { "check" }, "usage: sprtool check BANK.SPR" },
        { { "unpack", "A.SPR", "out", "--nearest" }, "--nearest is an option of pack only" },
        { { "info", "--verbose", "A.SPR" }, "unknown option '--verbose'" },
        { { "info", "A.SPR", "--effect", "0x21" }, "--effect is an option of sheet only" },
        { { "sheet", "A.SPR", "A.bmp", "--effect" }, "--effect needs a value such as 0x21" },
        { { "sheet", "A.SPR", "A.bmp", "--effect", "0x100" }, "--effect '0x100' is not a byte such as 0x21" },
        { { "sheet", "A.SPR", "A.bmp", "--effect", "half" }, "--effect 'half' is not a byte such as 0x21" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        const test::CommandResult result = Sprtool(c.args);
        EXPECT_EQ(result.code, kExitUsage);
        EXPECT_EQ(result.out, "");
        // Each message gets the same hint appended and stays a single line.
        EXPECT_EQ(result.err, std::string("sprtool: ") + c.message + " (sprtool --help lists the commands)\n");
    }
}

TEST(CommandLine, AWordNamingACommandIsAnArgumentAfterTheCommand)
{
    // "info" is the folder to unpack into, not a second command: the bank is what is missing.
    const test::CommandResult unpack = Sprtool({ "unpack", "/nonexistent/A.SPR", "info" });
    // "info" is taken as the output folder, so the run gets past usage and is refused for the
    // missing bank instead.
    EXPECT_EQ(unpack.code, kExitRefused) << unpack.err;
    // Extra words after info make its argument count wrong, so the error is info's usage line, not
    // a second command.
    const test::CommandResult twoCommands = Sprtool({ "info", "A.SPR", "check", "B.SPR" });
    EXPECT_EQ(twoCommands.code, kExitUsage);
    EXPECT_NE(twoCommands.err.find("usage: sprtool info BANK.SPR"), std::string::npos) << twoCommands.err;
    // Only the separate form "--effect 0x21" is read; the joined form counts as an unknown option.
    EXPECT_NE(Sprtool({ "sheet", "A.SPR", "A.bmp", "--effect=0x21" }).err.find("unknown option '--effect=0x21'"),
        std::string::npos);
}

} // namespace
} // namespace tarn
