// key_setup_test.cpp -- the keys a fighter may be given by pressing them, and the words of a refusal
#include "app/key_setup.h"

#include "app/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tarn {
namespace {

TEST(KeySetup, AKeyIsTakenOrRefusedWithTheReason)
{
    const struct {
        int32_t fighter, action; // action: 0 jump .. 5 attack 2
        uint8_t code;
        const char *refusal; // null: taken
    } cases[] = {
        { 1, 1, 36, nullptr }, // J, free
        { 1, 1, kDikA, nullptr }, // the key it already has
        { 0, 0, kDikW, "W is fighter 2's" },
        { 0, 0, kDikInsert, "Insert is already ATTACK 1" },
        { 0, 0, kDikEscape, "Escape: Escape leaves the game" },
        { 1, 4, kDikF12, "F12: F12 saves a screenshot" },
        { 1, 4, 78, "Keypad +: it changes the music volume" },
        { 1, 4, 0, "this key cannot be named in the settings" },
    };
    // Each case starts from the classic keys of both fighters, so earlier cases do not change
    // later ones.
    for (const auto &c : cases) {
        FighterKeys keys[2] = { kFighterKeys[0], kFighterKeys[1] };
        std::string refusal;
        EXPECT_EQ(SetFighterKey(keys, c.fighter, c.action, c.code, refusal), c.refusal == nullptr) << int(c.code);
        EXPECT_EQ(refusal, c.refusal ? c.refusal : "");
        FighterKeys classic = kFighterKeys[c.fighter];
        // A refused key leaves the action on its classic key; a taken key replaces it.
        EXPECT_EQ(
            FighterActionKey(keys[c.fighter], c.action), c.refusal ? FighterActionKey(classic, c.action) : c.code);
    }
}

TEST(KeySetup, ChangedKeysAndVolumesAreSavedAmongThePlayersOwnLines)
{
    const std::string path = ::testing::TempDir() + "/key_setup_settings.ini";
    // A comment line, a fighter line with a trailing comment and an unrelated setting, all of
    // which the save must respect.
    std::ofstream(path) << "# mine\nfighter2.left = A # the old one\nscale = 2\n";
    Settings before, after;
    // keys[1] is fighter 2, written as `fighter2` in the file; scan code 36 is named J.
    after.keys[1].left = 36;
    after.effectsVolume = 40;
    std::string error;
    ASSERT_TRUE(SaveChangedSettings(path, before, after, error)) << error;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    // The changed line is rewritten in place without its trailing comment, the other lines are
    // kept, and the new volume is appended.
    EXPECT_EQ(text.str(), "# mine\nfighter2.left = J\nscale = 2\neffects.volume = 40\n");
    std::filesystem::remove(path);
}

} // namespace
} // namespace tarn
