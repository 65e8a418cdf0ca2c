// settings_test.cpp -- the settings file: key names, reading, bad lines, the first start, updates
#include "app/key_names.h"
#include "app/options.h"
#include "app/settings.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

bool SameKeys(const FighterKeys &a, const FighterKeys &b)
{
    return a.right == b.right && a.left == b.left && a.crouch == b.crouch && a.jump == b.jump && a.attack1 == b.attack1
        && a.attack2 == b.attack2;
}

std::string ReadAll(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
            / (std::string("tarn_settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(KeyNames, EveryNameAndCodeGoBothWaysInAnyLetterCase)
{
    std::set<std::string> names;
    std::set<uint8_t> codes;
    for (const KeyName &key : KeyNames()) {
        SCOPED_TRACE(key.name);
        EXPECT_TRUE(names.insert(key.name).second) << "name twice";
        EXPECT_TRUE(codes.insert(key.code).second) << "code twice";
        EXPECT_EQ(ScanCodeFromKeyName(key.name), key.code);
        EXPECT_STREQ(KeyNameFromScanCode(key.code), key.name);
        std::string shouted = key.name, whispered = key.name;
        for (char &c : shouted)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        for (char &c : whispered)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(ScanCodeFromKeyName(shouted), key.code);
        EXPECT_EQ(ScanCodeFromKeyName("  " + whispered + " "), key.code);
    }
    for (const char *unknown : { "", "Keypad", "Keypad 10", "F13", "Ctrl", "WW", "Insert Delete" })
        EXPECT_EQ(ScanCodeFromKeyName(unknown), 0) << unknown;
    EXPECT_EQ(KeyNameFromScanCode(0), nullptr);
    EXPECT_EQ(KeyNameFromScanCode(255), nullptr);
}

TEST(KeyNames, TheClassicKeysHaveTheirNames)
{
    const char *expected[2][6] = { { "Keypad 6", "Keypad 4", "Keypad 2", "Keypad 8", "Insert", "Delete" },
        { "D", "A", "S", "W", "Tab", "Caps Lock" } };
    for (int f = 0; f < 2; ++f) {
        const FighterKeys &k = kFighterKeys[f];
        const uint32_t codes[6] = { k.right, k.left, k.crouch, k.jump, k.attack1, k.attack2 };
        for (int i = 0; i < 6; ++i) {
            EXPECT_STREQ(KeyNameFromScanCode(static_cast<uint8_t>(codes[i])), expected[f][i]);
            EXPECT_EQ(ReservedKeyReason(static_cast<uint8_t>(codes[i])), nullptr);
        }
    }
}

TEST(Settings, TheFileAFirstStartWritesReadsBackAsTheDefaults)
{
    Settings read;
    read.musicVolume = 1;
    read.fullscreen = false;
    read.scale = 5;
    read.keys[1].jump = 57;
    std::vector<std::string> problems;
    ParseSettings(SettingsText(Settings {}), read, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    const Settings defaults;
    for (int f = 0; f < 2; ++f)
        EXPECT_TRUE(SameKeys(read.keys[f], kFighterKeys[f])) << f;
    EXPECT_EQ(read.musicVolume, defaults.musicVolume);
    EXPECT_EQ(read.effectsVolume, defaults.effectsVolume);
    EXPECT_EQ(read.fullscreen, defaults.fullscreen);
    EXPECT_EQ(read.scale, 0);
    EXPECT_NE(SettingsText(defaults).find("fighter1.jump = Keypad 8\n"), std::string::npos);
}

TEST(Settings, EverySettingIsRead)
{
    Settings settings;
    std::vector<std::string> problems;
    ParseSettings("# a player without a keypad\n"
                  "fighter1.jump = Up\r\n"
                  "  fighter1.left=Left\n"
                  "fighter1.right = right\n"
                  "fighter1.crouch = Down\n"
                  "fighter1.attack1 = Right Ctrl\n"
                  "fighter1.attack2 = Keypad 0\n"
                  "fighter2.jump = Space\n"
                  "\n"
                  "; also a comment\n"
                  "music.volume = 0\n"
                  "effects.volume = 64\n"
                  "screen = window\n"
                  "scale = 2",
        settings, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(SameKeys(settings.keys[0], FighterKeys { 205, 203, 208, 200, 157, 82 }));
    EXPECT_TRUE(SameKeys(settings.keys[1], FighterKeys { 32, 30, 31, 57, 15, 58 }));
    EXPECT_EQ(settings.musicVolume, 0);
    EXPECT_EQ(settings.effectsVolume, 64);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.scale, 2);

    ParseSettings("scale = largest\nscreen = fullscreen\nstart = menu\n", settings, problems);
    EXPECT_EQ(settings.scale, 0);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_TRUE(settings.startMenu);
}

TEST(Settings, ABadLineIsNamedWithItsNumberAndLeavesItsDefault)
{
    struct Case {
        const char *line;
        const char *reason;
    };
    const Case cases[] = {
        { "fighter1.jump = Keypad 10", "no key is called 'Keypad 10'" },
        { "fighter2.left =", "no key is called ''" },
        { "fighter1.attack1 = Escape", "Escape cannot be a fighter's key: Escape leaves the game" },
        { "fighter2.jump = F11", "F11 cannot be a fighter's key" },
        { "fighter2.jump = Minus", "Minus cannot be a fighter's key: it changes the music volume" },
        { "fighter3.jump = W", "unknown setting 'fighter3.jump'" },
        { "fighter1.kick = W", "unknown setting 'fighter1.kick'" },
        { "music.volume = 65", "music.volume takes a number from 0 to 64, not '65'" },
        { "music.volume = -1", "music.volume takes a number from 0 to 64" },
        { "effects.volume = loud", "effects.volume takes a number from 0 to 64, not 'loud'" },
        { "music.volume = 3 2", "music.volume takes a number" },
        { "screen = windowed", "screen takes 'fullscreen' or 'window', not 'windowed'" },
        { "scale = 0", "scale takes 'largest' or a whole number from 1 to 16, not '0'" },
        { "scale = 17", "scale takes 'largest'" },
        { "scale = 2.5", "scale takes 'largest'" },
        { "fullscreen", "not a 'setting = value' line" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Settings settings;
        std::vector<std::string> problems;
        ParseSettings(std::string("music.volume = 40\n\n") + c.line + "\nscale = 3\n", settings, problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("line 3: ", 0), 0u) << problems[0];
        EXPECT_NE(problems[0].find(c.reason), std::string::npos) << problems[0];
        // The lines around it still count; the bad one changed nothing.
        EXPECT_EQ(settings.scale, 3);
        EXPECT_EQ(settings.musicVolume, 40);
        EXPECT_EQ(settings.effectsVolume, 64);
        EXPECT_TRUE(settings.fullscreen);
        for (int f = 0; f < 2; ++f)
            EXPECT_TRUE(SameKeys(settings.keys[f], kFighterKeys[f]));
    }
}

TEST(Settings, ThePathFollowsXdgConfigHomeElseHome)
{
    EXPECT_EQ(DefaultSettingsPath("/cfg", "/home/p"), "/cfg/tarnholme/settings.ini");
    EXPECT_EQ(DefaultSettingsPath("", "/home/p"), "/home/p/.config/tarnholme/settings.ini");
    EXPECT_EQ(DefaultSettingsPath(nullptr, "/home/p"), "/home/p/.config/tarnholme/settings.ini");
    EXPECT_EQ(DefaultSettingsPath(nullptr, nullptr), "");
}

TEST_F(SettingsFiles, AMissingFileIsWrittenWithTheDefaultsAndNeverOverwritten)
{
    const fs::path path = dir / "deeper" / "settings.ini";
    Settings settings;
    std::vector<std::string> messages;
    LoadSettingsFile(path.string(), settings, messages);
    EXPECT_TRUE(messages.empty()) << messages.front();
    EXPECT_EQ(ReadAll(path), SettingsText(Settings {}));

    const std::string edited = "fighter1.jump = K\nmusic.volume = loud\n";
    std::ofstream(path, std::ios::binary) << edited;
    messages.clear();
    LoadSettingsFile(path.string(), settings, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0],
        path.string() + " line 2: music.volume takes a number from 0 to 64, not 'loud'; the default is used");
    EXPECT_EQ(settings.keys[0].jump, 37u);
    EXPECT_EQ(settings.musicVolume, 32);
    EXPECT_EQ(ReadAll(path), edited);
}

TEST_F(SettingsFiles, AFileThatCannotBeWrittenLeavesTheDefaults)
{
    fs::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    Settings settings;
    std::vector<std::string> messages;
    LoadSettingsFile((dir / "file" / "settings.ini").string(), settings, messages);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("playing with the default settings"), std::string::npos) << messages[0];
    EXPECT_EQ(settings.musicVolume, 32);
}

TEST(Settings, AnUpdateChangesOnlyItsValues)
{
    const std::string text = "# mine\nmusic.volume = 10 \nfighter1.jump = K\nbad line\nscreen=fullscreen";
    EXPECT_EQ(UpdateSettingsText(text, { { "music.volume", "20" } }),
        "# mine\nmusic.volume = 20\nfighter1.jump = K\nbad line\nscreen=fullscreen");
    EXPECT_EQ(UpdateSettingsText(text, { { "screen", "window" } }),
        "# mine\nmusic.volume = 10 \nfighter1.jump = K\nbad line\nscreen = window");
    EXPECT_EQ(UpdateSettingsText("# only a comment\n", { { "music.volume", "0" }, { "screen", "window" } }),
        "# only a comment\nmusic.volume = 0\nscreen = window\n");
    EXPECT_EQ(UpdateSettingsText("# music.volume = 3\n", { { "music.volume", "4" } }),
        "# music.volume = 3\nmusic.volume = 4\n");
}

TEST_F(SettingsFiles, OnlyWhatThePlayerChangedIsSaved)
{
    fs::create_directories(dir);
    const fs::path path = dir / "settings.ini";
    std::ofstream(path, std::ios::binary) << "music.volume = 30\nscreen = window\nscale = 2\n";
    Settings before, after;
    before.musicVolume = 30;
    after.musicVolume = 30;
    after.fullscreen = before.fullscreen = false;
    std::string error;
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 30\nscreen = window\nscale = 2\n");
    after.musicVolume = 44;
    after.scale = 5; // not one the game changes: stays as the file has it
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 44\nscreen = window\nscale = 2\n");
    after.fullscreen = true;
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 44\nscreen = fullscreen\nscale = 2\n");
    EXPECT_FALSE(fs::exists(path.string() + ".new"));
}

TEST(Settings, TheCommandLineWinsOverTheFile)
{
    Settings settings;
    std::vector<std::string> problems;
    ParseSettings("screen = window\nscale = 2\nmusic.volume = 10\neffects.volume = 20\n", settings, problems);
    Options options;
    std::string error;
    ASSERT_TRUE(ParseOptions(
        { "--fullscreen", "--scale", "largest", "--music-volume", "64", "--effects-volume", "0" }, options, error))
        << error;
    ApplyOptions(options, settings);
    EXPECT_TRUE(settings.fullscreen);
    EXPECT_EQ(settings.scale, 0);
    EXPECT_EQ(settings.musicVolume, 64);
    EXPECT_EQ(settings.effectsVolume, 0);

    Options windowed;
    ASSERT_TRUE(ParseOptions({ "--windowed", "--scale", "4" }, windowed, error)) << error;
    Settings file;
    ApplyOptions(windowed, file);
    EXPECT_FALSE(file.fullscreen);
    EXPECT_EQ(file.scale, 4);
    EXPECT_EQ(file.musicVolume, 32); // not given: the file's

    for (const std::vector<std::string> &bad :
        std::vector<std::vector<std::string>> { { "--scale", "0" }, { "--scale", "big" }, { "--music-volume", "65" },
            { "--effects-volume", "-1" }, { "--settings" }, { "--windowed", "--fullscreen" } }) {
        Options rejected;
        EXPECT_FALSE(ParseOptions(bad, rejected, error)) << bad[0];
    }
}

} // namespace
} // namespace tarn
