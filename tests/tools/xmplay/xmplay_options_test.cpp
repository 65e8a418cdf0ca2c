// xmplay_options_test.cpp -- the module player's command line: modes, values and the refusals
#include "tools/xmplay/xmplay_options.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Options may come before or after the module. --render takes the next word as the WAV path and
// sets Render mode, --info sets Info mode, and with neither the mode is Play.
TEST(XmplayOptions, ModesAndValuesAreRead)
{
    XmplayOptions options;
    std::string error;
    ASSERT_TRUE(ParseXmplayOptions({ "--render", "out.wav", "--rate", "22050", "--mono", "--8bit", "--loops", "3",
                                       "--seconds", "12.5", "song.xm" },
        options, error))
        << error;
    EXPECT_EQ(options.mode, XmplayMode::Render);
    EXPECT_EQ(options.wavOut, "out.wav");
    EXPECT_EQ(options.module, "song.xm");
    EXPECT_EQ(options.rate, 22050u);
    EXPECT_TRUE(options.mono && options.eightBit);
    EXPECT_EQ(options.loops, 3u);
    EXPECT_DOUBLE_EQ(options.seconds, 12.5);

    XmplayOptions info;
    ASSERT_TRUE(ParseXmplayOptions({ "song.xm", "--info", "--json" }, info, error)) << error;
    EXPECT_EQ(info.mode, XmplayMode::Info);
    EXPECT_TRUE(info.json);

    XmplayOptions play;
    ASSERT_TRUE(ParseXmplayOptions({ "--loops", "2", "song.xm" }, play, error)) << error;
    EXPECT_EQ(play.mode, XmplayMode::Play);

    XmplayOptions help;
    // --help is accepted without a module and sets help, which the caller reads.
    EXPECT_TRUE(ParseXmplayOptions({ "--help" }, help, error) && help.help); // no module needed
}

// Each case checks only that its reason is a substring of the error, and that the error stays on a
// single line.
TEST(XmplayOptions, BadCommandLinesAreRefusedWithTheirReason)
{
    const struct {
        std::vector<std::string> args;
        const char *reason;
    } cases[] = {
        { { "--bogus", "a.xm" }, "unknown option '--bogus'" },
        { {}, "no module given" },
        { { "a.xm", "b.xm" }, "one module at a time" },
        { { "--render" }, "option '--render' needs a value" },
        { { "--render", "o.wav", "--rate", "48000", "a.xm" }, "--rate must be 44100 or 22050, not '48000'" },
        { { "--render", "o.wav", "--rate", "44100x", "a.xm" }, "--rate must be 44100 or 22050" },
        { { "--loops", "0", "a.xm" }, "--loops must be a whole number of at least 1" },
        { { "--loops", "-1", "a.xm" }, "--loops must be" },
        { { "--seconds", "0", "a.xm" }, "--seconds must be a number above 0" },
        { { "--seconds", "inf", "a.xm" }, "--seconds must be" },
        { { "--mono", "a.xm" }, "apply only to --render" },
        { { "--json", "a.xm" }, "--json applies only to --info" },
        { { "--info", "--loops", "2", "a.xm" }, "do not apply to --info" },
        { { "--info", "--render", "o.wav", "a.xm" }, "cannot be combined" },
    };
    for (const auto &c : cases) {
        // Fresh options and error for every case, so a field or message left by an earlier case
        // cannot satisfy a later check.
        XmplayOptions options;
        std::string error;
        EXPECT_FALSE(ParseXmplayOptions(c.args, options, error)) << c.reason;
        EXPECT_NE(error.find(c.reason), std::string::npos) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// An option's value is the next word taken verbatim, even one that starts with "--", and "-" is
// accepted as a module name. The --opt=value form, a bare "--" and words like "-5" are all unknown
// options.
TEST(XmplayOptions, WordsAreReadAsTheyAlwaysWere)
{
    XmplayOptions dash;
    std::string error;
    ASSERT_TRUE(ParseXmplayOptions({ "--render", "--odd.wav", "-" }, dash, error)) << error;
    EXPECT_EQ(dash.wavOut, "--odd.wav");
    EXPECT_EQ(dash.module, "-");

    const struct {
        std::vector<std::string> args;
        const char *reason;
    } cases[] = {
        { { "--render=o.wav", "a.xm" }, "unknown option '--render=o.wav'" },
        { { "--", "a.xm" }, "unknown option '--'" },
        { { "-5", "a.xm" }, "unknown option '-5'" },
    };
    for (const auto &c : cases) {
        XmplayOptions options;
        EXPECT_FALSE(ParseXmplayOptions(c.args, options, error));
        // error is shared across these cases and compared whole, which requires each failed parse
        // to replace the previous message rather than append to it.
        EXPECT_EQ(error, c.reason);
    }
}

} // namespace
} // namespace tarn
