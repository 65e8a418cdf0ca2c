// settings_test.cpp -- the settings file: key names, reading, bad lines, the first start, updates
#include "app/key_names.h"
#include "app/options.h"
#include "app/settings.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tarn {
namespace {

namespace fs = std::filesystem;

// Tests the key-name table and the settings file. ParseSettings reads 'setting = value' lines into
// a Settings and adds one problem per bad line, and SettingsText writes a Settings out in the same
// form. LoadSettingsFile reads a file, or writes the defaults where none exists, and turns every
// failure into one message. UpdateSettingsText and SaveChangedSettings rewrite only the values
// that changed, and ApplyOptions lays the command line over what the file gave. The SettingsFiles
// fixture gives each file test its own folder under the temp directory, named after the test and
// removed both before and after it.
bool SameKeys(const FighterKeys &a, const FighterKeys &b)
{
    return a.right == b.right && a.left == b.left && a.crouch == b.crouch && a.jump == b.jump && a.attack1 == b.attack1
        && a.attack2 == b.attack2;
}

std::string ReadAll(const fs::path &path)
{
    // Binary mode, so the comparisons below see line endings exactly as written.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class SettingsFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test's name in the path keeps two file tests from sharing a folder.
        dir = fs::temp_directory_path()
            / (std::string("tarn_settings_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Removes anything an earlier, interrupted run left behind before the test starts.
        fs::remove_all(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST(KeyNames, EveryNameAndCodeGoBothWaysInAnyLetterCase)
{
    std::set<std::string> names;
    std::set<uint8_t> codes;
    // Each name and each code appears once, and the two lookups undo each other for every entry.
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
        // Name lookup ignores letter case and surrounding spaces.
        EXPECT_EQ(ScanCodeFromKeyName("  " + whispered + " "), key.code);
    }
    // An unknown name gives 0. Near misses such as "Keypad 10", "F13" and two names joined are
    // refused too.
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
            // None of the default keys is reserved, so the defaults pass the same check as a
            // user's choice.
            EXPECT_EQ(ReservedKeyReason(static_cast<uint8_t>(codes[i])), nullptr);
        }
    }
}

TEST(Settings, TheFileAFirstStartWritesReadsBackAsTheDefaults)
{
    Settings read;
    // Fills read with values other than the defaults first, so each check below shows that parsing
    // replaced the value.
    read.musicVolume = 1;
    read.fullscreen = false;
    read.scale = 5;
    read.onlinePort = 5000;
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
    // The written defaults parse to scale 0, the value that "largest" gives below.
    EXPECT_EQ(read.scale, 0);
    EXPECT_EQ(read.onlinePort, 7847);
    // Keys are written by name, not by code.
    EXPECT_NE(SettingsText(defaults).find("fighter1.jump = Keypad 8\n"), std::string::npos);
}

TEST(Settings, EverySettingIsRead)
{
    Settings settings;
    std::vector<std::string> problems;
    // Shows what the parser tolerates: '#' and ';' comments, blank lines, a CRLF ending, no spaces
    // around '=', a lower-case key name and a last line with no newline.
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
    // Fighter 2 keeps every default except the jump given as Space.
    EXPECT_TRUE(SameKeys(settings.keys[1], FighterKeys { 32, 30, 31, 57, 15, 58 }));
    EXPECT_EQ(settings.musicVolume, 0);
    EXPECT_EQ(settings.effectsVolume, 64);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_EQ(settings.scale, 2);

    // A second parse into the same Settings changes only the settings it names; "largest" gives 0.
    ParseSettings("scale = largest\nscreen = fullscreen\nstart = menu\nlobby = nats://lobby.example.org:4222\n",
        settings, problems);
    EXPECT_EQ(settings.lobby, "nats://lobby.example.org:4222");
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
        { "online.port = 0", "online.port takes a port number from 1 to 65535, not '0'" },
        { "online.port = 65536", "online.port takes a port number from 1 to 65535" },
        { "lobby = lobby.example.org:4222", "lobby: a lobby is given as nats://HOST:PORT" },
        { "fullscreen", "not a 'setting = value' line" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        Settings settings;
        std::vector<std::string> problems;
        ParseSettings(std::string("music.volume = 40\n\n") + c.line + "\nscale = 3\n", settings, problems);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(problems[0].rfind("line 3: ", 0), 0u) << problems[0];
        // The reason needs only to appear somewhere in the problem, so a row such as "scale takes
        // 'largest'" checks just the start of the longer message.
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
    // A non-empty config home is used as it is. Otherwise the home folder gets .config, and with
    // neither set the path is empty.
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
    // Neither the file nor its folder "deeper" exists, and both are made without a message.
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
    // Reading never rewrites the file, not even to fix its bad line.
    EXPECT_EQ(ReadAll(path), edited);
}

TEST_F(SettingsFiles, AFileThatCannotBeWrittenLeavesTheDefaults)
{
    fs::create_directories(dir);
    // A plain file stands where the settings folder would be, so the defaults cannot be written.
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
    // Only the named setting's line is rewritten, as "name = value" with its trailing space gone.
    // Comments, other settings, a bad line and the missing final newline all stay as they were.
    EXPECT_EQ(UpdateSettingsText(text, { { "music.volume", "20" } }),
        "# mine\nmusic.volume = 20\nfighter1.jump = K\nbad line\nscreen=fullscreen");
    EXPECT_EQ(UpdateSettingsText(text, { { "screen", "window" } }),
        "# mine\nmusic.volume = 10 \nfighter1.jump = K\nbad line\nscreen = window");
    // A setting with no line of its own is added at the end, one line each, in the order given.
    EXPECT_EQ(UpdateSettingsText("# only a comment\n", { { "music.volume", "0" }, { "screen", "window" } }),
        "# only a comment\nmusic.volume = 0\nscreen = window\n");
    // A setting inside a comment is not a setting: a new line is added after it.
    EXPECT_EQ(UpdateSettingsText("# music.volume = 3\n", { { "music.volume", "4" } }),
        "# music.volume = 3\nmusic.volume = 4\n");
}

TEST_F(SettingsFiles, OnlyWhatThePlayerChangedIsSaved)
{
    fs::create_directories(dir);
    const fs::path path = dir / "settings.ini";
    // Only differences between before and after are written. With before and after equal, the file
    // stays as it is, including its "scale = 2".
    std::ofstream(path, std::ios::binary) << "music.volume = 30\nscreen = window\nscale = 2\n";
    Settings before, after;
    before.musicVolume = 30;
    after.musicVolume = 30;
    after.fullscreen = before.fullscreen = false;
    std::string error;
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 30\nscreen = window\nscale = 2\n");
    after.musicVolume = 44;
    after.scale = 5; // the front end's SIZE
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 44\nscreen = window\nscale = 5\n");
    after.fullscreen = true;
    // scale is back to before's value, so it is no change and the file keeps the 5 written
    // earlier, while screen now changes to fullscreen.
    after.scale = before.scale;
    ASSERT_TRUE(SaveChangedSettings(path.string(), before, after, error)) << error;
    EXPECT_EQ(ReadAll(path), "music.volume = 44\nscreen = fullscreen\nscale = 5\n");
    // No "settings.ini.new" is left next to the file after saving.
    EXPECT_FALSE(fs::exists(path.string() + ".new"));
}

// A bad line's bytes reach the terminal escaped: no control byte, escape sequence or NUL passes.
TEST(Settings, BadLinesAreShownWithTheirBytesEscaped)
{
    // Every byte outside plain text, and the backslash itself, shows as \xNN. So ESC shows as
    // \x1b, NUL as \x00 and a lone backslash as \x5c, which keeps a shown "\x" from coming from
    // the file.
    const struct {
        std::string line, reason;
    } cases[] = {
        { "fighter1.jump = \x1b[2J\x07", "line 1: no key is called '\\x1b[2J\\x07'" },
        { std::string("scale = 1") + '\0' + "0",
            "line 1: scale takes 'largest' or a whole number from 1 to 16, not '1\\x000'" },
        { "screen = \xc3\xa9\\", "line 1: screen takes 'fullscreen' or 'window', not '\\xc3\\xa9\\x5c'" },
        { std::string(1, '\x9b') + "31m = 1", "line 1: unknown setting '\\x9b31m'" },
        { " = 1", "line 1: no setting is named before the '='" },
        { "=", "line 1: no setting is named before the '='" },
    };
    for (const auto &c : cases) {
        Settings settings;
        std::vector<std::string> problems;
        ParseSettings(c.line, settings, problems);
        ASSERT_EQ(problems.size(), 1u) << c.reason;
        EXPECT_EQ(problems[0], c.reason + "; the default is used");
    }
}

TEST(Settings, AByteOrderMarkIsNoPartOfTheFirstSetting)
{
    const std::string text = "\xEF\xBB\xBFmusic.volume = 10\nscreen = window\n";
    Settings settings;
    std::vector<std::string> problems;
    ParseSettings(text, settings, problems);
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(settings.musicVolume, 10);
    // An update keeps the mark and changes the first setting in place.
    EXPECT_EQ(
        UpdateSettingsText(text, { { "music.volume", "20" } }), "\xEF\xBB\xBFmusic.volume = 20\nscreen = window\n");
}

TEST(Settings, AKeyUsedTwiceIsNamedWithBothUses)
{
    const struct {
        const char *text;
        std::vector<std::string> problems;
    } cases[] = {
        { "fighter1.jump = K\nfighter2.left = K\n",
            { "line 2: K is fighter2.left and also fighter1.jump (line 1); one press works both" } },
        // Against a default that the file left alone.
        { "# mine\nfighter1.attack1 = W\n",
            { "line 2: W is fighter1.attack1 and also fighter2.jump; one press works both" } },
        { "fighter1.jump = Up\nfighter1.crouch = Up\nfighter2.jump = Up\n",
            { "line 2: Up is fighter1.crouch and also fighter1.jump (line 1); one press works both",
                "line 3: Up is fighter2.jump and also fighter1.jump (line 1); one press works both",
                "line 3: Up is fighter2.jump and also fighter1.crouch (line 2); one press works both" } },
        // Two fighters swapping keys use each only once.
        { "fighter1.jump = W\nfighter2.jump = Keypad 8\n", {} },
    };
    for (const auto &c : cases) {
        Settings settings;
        std::vector<std::string> problems;
        ParseSettings(c.text, settings, problems);
        EXPECT_EQ(problems, c.problems) << c.text;
    }
}

TEST_F(SettingsFiles, AFileTooLargeForSettingsIsRefusedInOneLine)
{
    fs::create_directories(dir);
    const fs::path path = dir / "settings.ini";
    // 64 KiB of comments is still read; one byte more of anything is not.
    std::string text(64 * 1024 - 18, '#');
    text.insert(0, "music.volume = 9\n");
    ASSERT_EQ(text.size(), 64u * 1024 - 1);
    for (const char *tail : { "\n", "\nmusic.volume = 8\n" }) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text + tail;
        Settings settings;
        std::vector<std::string> messages;
        LoadSettingsFile(path.string(), settings, messages);
        if (std::string(tail) == "\n") {
            EXPECT_TRUE(messages.empty()) << messages.front();
            EXPECT_EQ(settings.musicVolume, 9);
            continue;
        }
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0],
            "settings '" + path.string()
                + "' is larger than 64 KiB: that is no settings file; playing with the default settings");
        EXPECT_EQ(settings.musicVolume, 32);
    }
    // Nor is a large file rewritten when the player changes a setting.
    Settings before, after;
    after.musicVolume = 40;
    std::string error;
    // Saving refuses the large file as well, and the message names the setting whose change is
    // lost.
    EXPECT_FALSE(SaveChangedSettings(path.string(), before, after, error));
    EXPECT_NE(error.find("is larger than 64 KiB: that is no settings file; the change to music.volume is lost"),
        std::string::npos)
        << error;
}

// A folder or a pipe where the file should be is named as such, and never waited on.
TEST_F(SettingsFiles, SomethingElseThanAFileIsNotRead)
{
    // A folder, and a FIFO with no writer, where the file should be. Opening a FIFO for reading
    // waits for a writer, so the test finishing shows it was not opened that way.
    fs::create_directories(dir / "settings.ini");
    const std::string fifo = (dir / "fifo.ini").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string &path : { (dir / "settings.ini").string(), fifo }) {
        Settings settings;
        std::vector<std::string> messages;
        LoadSettingsFile(path, settings, messages);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(
            messages[0], "cannot read settings '" + path + "': it is not a file; playing with the default settings");
    }
}

TEST_F(SettingsFiles, ManyBadLinesGiveAHandfulOfLinesAndACount)
{
    fs::create_directories(dir);
    const fs::path path = dir / "settings.ini";
    {
        std::ofstream out(path, std::ios::binary);
        // Writes 1000 bad lines in a block, so the stream is closed and flushed before the file is
        // loaded.
        for (int i = 0; i < 1000; ++i)
            out << "bad line " << i << "\n";
    }
    Settings settings;
    std::vector<std::string> messages;
    LoadSettingsFile(path.string(), settings, messages);
    // Only the first five bad lines are named; the sixth message counts the other 995 of the 1000.
    ASSERT_EQ(messages.size(), 6u);
    EXPECT_EQ(messages[4], path.string() + " line 5: not a 'setting = value' line; the default is used");
    EXPECT_EQ(messages[5], path.string() + ": 995 more lines like these");
}

// Every way a write can fail names the settings file and the system's reason, and a change made in
// the game says it is lost. Root writes into read-only folders, so those cases run only for others.
TEST_F(SettingsFiles, AFailedWriteNamesTheReasonAndWhatIsLost)
{
    // A folder named settings.ini.new sits where the file is written first, so the write fails
    // with "Is a directory".
    fs::create_directories(dir / "blocked" / "settings.ini.new");
    std::ofstream(dir / "file") << "x";
    fs::create_directories(dir / "readonly");
    // Owner may read and enter but not write. Root ignores this, so that case is added only when
    // the test does not run as root.
    fs::permissions(dir / "readonly", fs::perms::owner_read | fs::perms::owner_exec);
    struct Case {
        fs::path path;
        const char *reason;
    };
    std::vector<Case> cases = {
        { dir / "blocked" / "settings.ini", "Is a directory" },
        { dir / "file" / "settings.ini", "cannot make its folder: " },
    };
    if (geteuid() != 0)
        cases.push_back({ dir / "readonly" / "settings.ini", "Permission denied" });
    for (const Case &c : cases) {
        // The same prefix must begin both the load message and the save error for the path.
        const std::string prefix = "cannot write settings '" + c.path.string() + "': " + c.reason;
        std::vector<std::string> messages;
        Settings settings;
        LoadSettingsFile(c.path.string(), settings, messages);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].rfind(prefix, 0), 0u) << messages[0];
        EXPECT_NE(messages[0].find("; playing with the default settings"), std::string::npos) << messages[0];

        Settings after;
        after.musicVolume = 50;
        after.fullscreen = false;
        std::string error;
        // settings holds the defaults after the failed load, so music.volume and screen both
        // differ, and the error must name both as lost.
        EXPECT_FALSE(SaveChangedSettings(c.path.string(), settings, after, error));
        EXPECT_EQ(error.rfind(prefix, 0), 0u) << error;
        EXPECT_NE(error.find("; the change to music.volume and screen is lost"), std::string::npos) << error;
    }
    // Gives the owner back write access, so the fixture can remove the folder afterwards.
    fs::permissions(dir / "readonly", fs::perms::owner_all);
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
    // Each given option replaces the file's value: fullscreen over window, largest (0) over 2, and
    // both volumes.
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

    // Bad command-line values are refused by the parser: scale 0 or a word other than largest,
    // volumes outside 0 to 64, --settings with no path, and --windowed together with --fullscreen.
    for (const std::vector<std::string> &bad :
        std::vector<std::vector<std::string>> { { "--scale", "0" }, { "--scale", "big" }, { "--music-volume", "65" },
            { "--effects-volume", "-1" }, { "--settings" }, { "--windowed", "--fullscreen" } }) {
        Options rejected;
        EXPECT_FALSE(ParseOptions(bad, rejected, error)) << bad[0];
    }
}

} // namespace
} // namespace tarn
