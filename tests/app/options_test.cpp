// options_test.cpp -- the command line
#include "app/options.h"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(Options, AcceptedCommandLines)
{
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions({ "--windowed", "--data", ".", "--headless", "--keys", "k.txt" }, options, error))
        << error;
    EXPECT_TRUE(options.windowed);
    EXPECT_TRUE(options.headless);
    EXPECT_EQ(options.dataDir, ".");
    EXPECT_EQ(options.keysFile, "k.txt");
    EXPECT_TRUE(ParseOptions({}, options, error));

    Options demo;
    ASSERT_TRUE(ParseOptions({ "--headless", "--demo", "--screenshot", "last:end.bmp" }, demo, error)) << error;
    EXPECT_TRUE(demo.demo);
    ASSERT_EQ(demo.screenshots.size(), 1u);
    EXPECT_EQ(demo.screenshots[0].frame, 0u);
    EXPECT_EQ(demo.screenshots[0].file, "end.bmp");

    Options several;
    ASSERT_TRUE(ParseOptions(
        { "--headless", "--screenshot", "10:a.bmp", "--screenshot", "last:b.bmp", "--screenshot", "20:c.bmp" }, several,
        error))
        << error;
    ASSERT_EQ(several.screenshots.size(), 3u);
    EXPECT_EQ(several.screenshots[0].frame, 10u);
    EXPECT_EQ(several.screenshots[1].frame, 0u);
    EXPECT_EQ(several.screenshots[2].file, "c.bmp");
}

TEST(Options, RefusedCommandLinesSayWhy)
{
    const char *badScreenshot = "--screenshot needs FRAME:FILE with a positive frame number or 'last'";
    const char *twoKeySources = "only one of --keys, --replay and --demo can be given";
    const struct {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        { { "--full-screen" }, "unknown option '--full-screen'" },
        { { "--data" }, "option '--data' needs a value" },
        { { "--data", "/nonexistent/tarnholme" }, "data folder '/nonexistent/tarnholme' does not exist" },
        { { "--keys", "k.txt" }, "--keys needs --headless" },
        { { "--headless", "--frames", "0" }, "--frames needs a positive number" },
        { { "--headless", "--frames", "12x" }, "--frames needs a positive number" },
        { { "--headless", "--screenshot", "40" }, badScreenshot },
        { { "--headless", "--screenshot", "0:a.bmp" }, badScreenshot },
        { { "--headless", "--screenshot", "last:" }, badScreenshot },
        { { "--screenshot", "last:a.bmp" }, "--screenshot needs --headless" },
        { { "--audio-out", "a.wav" }, "--audio-out needs --headless" },
        { { "--headless", "--keys", "k", "--replay", "r" }, twoKeySources },
        { { "--demo", "--replay", "r" }, twoKeySources },
    };
    for (const auto &c : cases) {
        Options options;
        std::string error;
        EXPECT_FALSE(ParseOptions(c.args, options, error));
        EXPECT_EQ(error, c.message);
    }
}

TEST(Options, DataFolderIsTheFirstThatHoldsTheGameFiles)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "tarn_options_data";
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "empty");
    std::filesystem::create_directories(root / "installed");
    std::ofstream(root / "installed" / "TEMA1.XM") << "x";
    const std::vector<std::string> fallbacks
        = { "/nonexistent/share/tarnholme", (root / "empty").string(), (root / "installed").string() };

    Options options;
    options.dataDir = "/tmp";
    EXPECT_EQ(ResolveDataDir(options, fallbacks), "/tmp");
    options.dataDir.clear();
    EXPECT_EQ(ResolveDataDir(options, fallbacks), (root / "installed").string());
    EXPECT_EQ(ResolveDataDir(options, { "/nonexistent/build/data" }), ".");
    std::filesystem::remove_all(root);
}

} // namespace
} // namespace tarn
