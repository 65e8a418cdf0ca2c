// web_keys_test.cpp -- browser key names and pads land on the scan codes the desktop gives them
#include "platform/keyboard.h"
#include "platform/web/web_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace tarn {
namespace {

TEST(WebKeys, TheGamesKeysHaveTheDesktopsScanCodes)
{
    const struct {
        const char *code;
        uint8_t scanCode;
    } cases[] = { { "Escape", kDikEscape }, { "Numpad8", kDikNumpad8 }, { "Numpad4", kDikNumpad4 },
        { "Numpad6", kDikNumpad6 }, { "Numpad2", kDikNumpad2 }, { "Insert", kDikInsert }, { "Delete", kDikDelete },
        { "KeyW", kDikW }, { "KeyA", kDikA }, { "KeyS", kDikS }, { "KeyD", kDikD }, { "Tab", kDikTab },
        { "CapsLock", kDikCapital }, { "F12", kDikF12 },
        // the cursor keys have codes of their own, apart from the keypad's
        { "ArrowUp", 200 }, { "ArrowLeft", 203 }, { "ArrowRight", 205 }, { "ArrowDown", 208 },
        // the first and last names of the sorted table
        { "AltLeft", 56 }, { "Slash", 53 } };
    for (const auto &c : cases)
        EXPECT_EQ(ScanCodeFromKeyCode(c.code), c.scanCode) << c.code;
}

TEST(WebKeys, UnknownNamesHaveNoScanCode)
{
    for (const char *code : { "", "keyw", "Key", "KeyWW", "Numpad", "MediaPlayPause", "Unidentified" })
        EXPECT_EQ(ScanCodeFromKeyCode(code), 0) << '"' << code << '"';
    EXPECT_EQ(ScanCodeFromKeyCode(std::string("KeyW\0", 5)), 0);
}

TEST(WebKeys, EachPadDrivesItsFightersKeys)
{
    const uint32_t all = kPadUp | kPadLeft | kPadRight | kPadDown | kPadA | kPadB | kPadStart;
    const PlatformOptions defaults;
    const PadKeys one = PadScanCodes(defaults.pads[0], all), two = PadScanCodes(defaults.pads[1], all);
    EXPECT_EQ(std::to_array(one.codes),
        (std::array<uint8_t, 7> {
            kDikNumpad8, kDikNumpad4, kDikNumpad6, kDikNumpad2, kDikInsert, kDikDelete, kDikEscape }));
    EXPECT_EQ(std::to_array(two.codes),
        (std::array<uint8_t, 7> { kDikW, kDikA, kDikD, kDikS, kDikTab, kDikCapital, kDikEscape }));
    EXPECT_EQ(std::to_array(PadScanCodes(defaults.pads[0], kPadB).codes), (std::array<uint8_t, 7> { kDikDelete }));
    EXPECT_EQ(std::to_array(PadScanCodes(defaults.pads[0], 0).codes), (std::array<uint8_t, 7> {}));
    // A fighter whose keys were changed: its pad (and the touch controls) press the new ones.
    const PadCodes arrows { 200, 203, 205, 208, 29, 42 };
    EXPECT_EQ(std::to_array(PadScanCodes(arrows, kPadLeft | kPadA).codes), (std::array<uint8_t, 7> { 203, 29 }));
}

} // namespace
} // namespace tarn
