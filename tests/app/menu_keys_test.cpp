// menu_keys_test.cpp -- the keys that move through the menus count once, when they go down
#include "app/menu_keys.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace tarn {
namespace {

// Drives MenuKeys::Read through a hand-set KeyInput and checks two things: which MenuKey each code
// means, given the fighters' keys as a FighterKeys pair, and that a key counts only on the Read
// where it goes down. HeldKeys reports success from Open and Poll and answers IsKeyDown from its
// states array, which Hold rewrites. Every check reads once before the key of interest goes down,
// because Read treats the keys already down on its first call as learnt rather than pressed. Reset
// makes the next Read learn again. anyPressed and pressedCode record the newly pressed key even
// when it has no meaning.
class HeldKeys final : public KeyInput {
public:
    int Open() override { return 1; }
    int Poll() override { return 1; }
    // Indexes by the code's low byte only, and any nonzero byte counts as down.
    int IsKeyDown(uint32_t code) const override { return states[code & 255] ? 1 : 0; }
    void Hold(std::initializer_list<uint8_t> codes)
    {
        // Clears first, so any key missing from the list counts as released by the next Read.
        states.fill(0);
        for (uint8_t code : codes)
            states[code] = 0x80;
    }
    KeyStates states {};
};

TEST(MenuKeys, EachNavigationKeyHasItsMeaning)
{
    // Fighter 1 keeps its defaults. Fighter 2 has 36 where the defaults have kDikW, so the row for
    // 36 expects Up and the row for kDikW, no longer a fighter's key, expects None.
    const FighterKeys remapped[2] = { kFighterKeys[0], { kDikD, kDikA, kDikS, 36 /* J */, kDikTab, kDikCapital } };
    const struct {
        uint8_t code;
        MenuKey meaning;
    } cases[] = {
        { 200, MenuKey::Up },
        { 208, MenuKey::Down },
        { 203, MenuKey::Left },
        { 205, MenuKey::Right },
        { 28, MenuKey::Choose },
        { 156, MenuKey::Choose },
        { kDikEscape, MenuKey::Back },
        // Each fighter's own keys, as the settings name them: pads play as these.
        { kDikNumpad8, MenuKey::Up },
        { kDikNumpad2, MenuKey::Down },
        { kDikInsert, MenuKey::Choose },
        { kDikDelete, MenuKey::Back },
        { 36, MenuKey::Up },
        { kDikW, MenuKey::None },
        { kDikTab, MenuKey::Choose },
        { kDikCapital, MenuKey::Back },
        { kDikF12, MenuKey::None },
    };
    for (const auto &c : cases) {
        HeldKeys keys;
        MenuKeys menu;
        // Nothing is held yet, so this first Read only learns an empty keyboard.
        menu.Read(keys, remapped);
        keys.Hold({ c.code });
        EXPECT_EQ(menu.Read(keys, remapped), c.meaning) << int(c.code);
        // Holds even for codes with no meaning, such as kDikF12: any key going down is reported.
        EXPECT_TRUE(menu.anyPressed);
        EXPECT_EQ(menu.pressedCode, c.code);
    }
}

TEST(MenuKeys, AKeyCountsOnceAndOnlyWhenItGoesDown)
{
    HeldKeys keys;
    MenuKeys menu;
    keys.Hold({ 28 }); // held from before the screen: learnt, not pressed
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::None);
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::None);
    keys.Hold({ 28, 208 });
    // 28 is still held from before and only 208 is new, so Down is the one answer.
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::Down);
    // Nothing changed since the last Read, so the held Down key does not repeat.
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::None);
    keys.Hold({});
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::None);
    // With every key up, no key went down on this Read.
    EXPECT_FALSE(menu.anyPressed);
    keys.Hold({ 28 });
    // 28 was released on the last Read, so holding it again is a fresh press.
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::Choose);
    menu.Reset();
    keys.Hold({ 28, 200 });
    // Reset forgets the keys seen so far, so both keys held now are learnt and neither counts.
    EXPECT_EQ(menu.Read(keys, kFighterKeys), MenuKey::None);
}

} // namespace
} // namespace tarn
