// sdl_keys_test.cpp -- SDL keys and gamepads land on the scan codes the game reads
#include "app/key_names.h"
#include "platform/keyboard.h"
#include "platform/sdl/sdl_keys.h"
#include "platform/window.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

TEST(SdlKeys, TheGamesKeysHaveTheirScanCodes)
{
    // Each SDL scan code paired with the game's code for it. An unknown key gives 0.
    const struct {
        SDL_Scancode sdl;
        uint8_t code;
    } cases[] = { { SDL_SCANCODE_ESCAPE, kDikEscape }, { SDL_SCANCODE_KP_8, kDikNumpad8 },
        { SDL_SCANCODE_KP_4, kDikNumpad4 }, { SDL_SCANCODE_KP_6, kDikNumpad6 }, { SDL_SCANCODE_KP_2, kDikNumpad2 },
        { SDL_SCANCODE_INSERT, kDikInsert }, { SDL_SCANCODE_DELETE, kDikDelete }, { SDL_SCANCODE_W, kDikW },
        { SDL_SCANCODE_A, kDikA }, { SDL_SCANCODE_S, kDikS }, { SDL_SCANCODE_D, kDikD }, { SDL_SCANCODE_TAB, kDikTab },
        { SDL_SCANCODE_CAPSLOCK, kDikCapital }, { SDL_SCANCODE_F12, kDikF12 },
        // the cursor keys have codes of their own, apart from the keypad's
        { SDL_SCANCODE_UP, 200 }, { SDL_SCANCODE_LEFT, 203 }, { SDL_SCANCODE_RIGHT, 205 }, { SDL_SCANCODE_DOWN, 208 },
        { SDL_SCANCODE_UNKNOWN, 0 } };
    for (const auto &c : cases)
        EXPECT_EQ(ScanCodeFromSdl(c.sdl), c.code) << SDL_GetScancodeName(c.sdl);
    // SDL_NUM_SCANCODES is one past the last SDL scan code; out of range, the result is 0, not an
    // index past the table.
    EXPECT_EQ(ScanCodeFromSdl(static_cast<SDL_Scancode>(SDL_NUM_SCANCODES)), 0);
}

TEST(SdlKeys, VirtualKeysForTheWindowProcedure)
{
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_INSERT), kVkInsert);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_F1), kVkF1);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_F12), kVkF12);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_PAGEUP), kVkPrior);
    // Keys the window procedure does not handle, like a letter, give 0.
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_a), 0u);
    // F11 and the volume keys, '+' also unshifted ('=') where it shares a key
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_F11), kVkF11);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_MINUS), kVkOemMinus);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_KP_MINUS), kVkSubtract);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_PLUS), kVkOemPlus);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_EQUALS), kVkOemPlus);
    EXPECT_EQ(VirtualKeyFromSdl(SDLK_KP_PLUS), kVkAdd);
}

// A key the settings file names is one the keyboard can deliver.
TEST(SdlKeys, EveryNamedKeyComesFromAnSdlKey)
{
    // Every key name must come from at least one SDL scan code. The search stops at the first
    // match.
    for (const KeyName &key : KeyNames()) {
        bool found = false;
        for (int sdl = 0; sdl < SDL_NUM_SCANCODES && !found; ++sdl)
            found = ScanCodeFromSdl(static_cast<SDL_Scancode>(sdl)) == key.code;
        EXPECT_TRUE(found) << key.name;
    }
}

TEST(SdlKeys, EachPadDrivesOneFightersKeys)
{
    // Pad 0 drives the keypad arrows and pad 1 drives W, A, D and S, one fighter each.
    const PadDirections one = PadDirectionCodes(0), two = PadDirectionCodes(1);
    EXPECT_EQ((std::array { one.up, one.left, one.right, one.down }),
        (std::array { kDikNumpad8, kDikNumpad4, kDikNumpad6, kDikNumpad2 }));
    EXPECT_EQ((std::array { two.up, two.left, two.right, two.down }), (std::array { kDikW, kDikA, kDikD, kDikS }));
    // A and B are the two buttons of the pad's own fighter. Start gives Escape on both pads, and a
    // button with no mapping, like X, gives 0.
    EXPECT_EQ(ScanCodeFromPadButton(0, SDL_CONTROLLER_BUTTON_A), kDikInsert);
    EXPECT_EQ(ScanCodeFromPadButton(0, SDL_CONTROLLER_BUTTON_B), kDikDelete);
    EXPECT_EQ(ScanCodeFromPadButton(1, SDL_CONTROLLER_BUTTON_A), kDikTab);
    EXPECT_EQ(ScanCodeFromPadButton(1, SDL_CONTROLLER_BUTTON_B), kDikCapital);
    EXPECT_EQ(ScanCodeFromPadButton(0, SDL_CONTROLLER_BUTTON_START), kDikEscape);
    EXPECT_EQ(ScanCodeFromPadButton(1, SDL_CONTROLLER_BUTTON_START), kDikEscape);
    EXPECT_EQ(ScanCodeFromPadButton(0, SDL_CONTROLLER_BUTTON_X), 0);
}

} // namespace
} // namespace tarn
