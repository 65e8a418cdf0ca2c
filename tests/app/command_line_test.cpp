// command_line_test.cpp -- the help entries made from an option table
#include "app/command_line.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(CommandLine, HelpEntriesWrapUnderTheirColumn)
{
    EXPECT_EQ(HelpEntry("--demo", "watch a recorded match", 12, 40), "  --demo    watch a recorded match\n");
    EXPECT_EQ(HelpEntry("--demo", "", 12, 40), "  --demo\n");
    EXPECT_EQ(HelpEntry("--demo", "one two three four five six seven", 12, 30),
        "  --demo    one two three four\n"
        "            five six seven\n");
    // A term that reaches the column puts its meaning on the next line; a word longer than a line stays whole.
    EXPECT_EQ(HelpEntry("--host [[ADDRESS:]PORT]", "play online", 12, 30),
        "  --host [[ADDRESS:]PORT]\n"
        "            play online\n");
    EXPECT_EQ(
        HelpEntry("--x", "~/.config/tarnholme/settings.ini", 8, 20), "  --x   ~/.config/tarnholme/settings.ini\n");
}

TEST(CommandLine, OptionEntriesListTheTableInItsOrder)
{
    CLI::App app;
    std::string file;
    app.set_help_flag(); // CLI11's own would come first
    app.add_flag("--windowed")->description("play in a window");
    app.add_option("--keys", file, "key presses")->type_name("FILE");
    app.add_option("WORD", file);
    EXPECT_EQ(OptionEntries(app, 16, 80),
        "  --windowed    play in a window\n"
        "  --keys FILE   key presses\n");
}

} // namespace
} // namespace tarn
