// key_names.cpp -- the table of key names, in scan-code order
#include "app/key_names.h"

#include <cctype>

namespace tarn {

namespace {

// clang-format off
constexpr KeyName kKeyNames[] = {
    { "Escape", 1 }, { "1", 2 }, { "2", 3 }, { "3", 4 }, { "4", 5 }, { "5", 6 }, { "6", 7 },
    { "7", 8 }, { "8", 9 }, { "9", 10 }, { "0", 11 }, { "Minus", 12 }, { "Equals", 13 },
    { "Backspace", 14 }, { "Tab", 15 }, { "Q", 16 }, { "W", 17 }, { "E", 18 }, { "R", 19 },
    { "T", 20 }, { "Y", 21 }, { "U", 22 }, { "I", 23 }, { "O", 24 }, { "P", 25 },
    { "Left Bracket", 26 }, { "Right Bracket", 27 }, { "Return", 28 }, { "Left Ctrl", 29 },
    { "A", 30 }, { "S", 31 }, { "D", 32 }, { "F", 33 }, { "G", 34 }, { "H", 35 }, { "J", 36 },
    { "K", 37 }, { "L", 38 }, { "Semicolon", 39 }, { "Apostrophe", 40 }, { "Grave", 41 },
    { "Left Shift", 42 }, { "Backslash", 43 }, { "Z", 44 }, { "X", 45 }, { "C", 46 }, { "V", 47 },
    { "B", 48 }, { "N", 49 }, { "M", 50 }, { "Comma", 51 }, { "Period", 52 }, { "Slash", 53 },
    { "Right Shift", 54 }, { "Keypad *", 55 }, { "Left Alt", 56 }, { "Space", 57 },
    { "Caps Lock", 58 }, { "F1", 59 }, { "F2", 60 }, { "F3", 61 }, { "F4", 62 }, { "F5", 63 },
    { "F6", 64 }, { "F7", 65 }, { "F8", 66 }, { "F9", 67 }, { "F10", 68 }, { "Num Lock", 69 },
    { "Scroll Lock", 70 }, { "Keypad 7", 71 }, { "Keypad 8", 72 }, { "Keypad 9", 73 },
    { "Keypad -", 74 }, { "Keypad 4", 75 }, { "Keypad 5", 76 }, { "Keypad 6", 77 },
    { "Keypad +", 78 }, { "Keypad 1", 79 }, { "Keypad 2", 80 }, { "Keypad 3", 81 },
    { "Keypad 0", 82 }, { "Keypad .", 83 }, { "Less Than", 86 }, { "F11", 87 }, { "F12", 88 },
    { "Keypad Enter", 156 }, { "Right Ctrl", 157 }, { "Keypad /", 181 }, { "Print Screen", 183 },
    { "Right Alt", 184 }, { "Pause", 197 }, { "Home", 199 }, { "Up", 200 }, { "Page Up", 201 },
    { "Left", 203 }, { "Right", 205 }, { "End", 207 }, { "Down", 208 }, { "Page Down", 209 },
    { "Insert", 210 }, { "Delete", 211 }, { "Left Super", 219 }, { "Right Super", 220 },
    { "Menu", 221 },
};
// clang-format on

bool SameName(std::string_view a, std::string_view b)
{
    // Names of different lengths can never match, so the length is tested first; the loop then
    // folds each byte to lower case, so "keypad 8" equals "Keypad 8".
    if (a.size() != b.size())
        return false;
    // Each byte is cast to unsigned char before std::tolower, since a negative char value passed
    // to it is undefined.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

std::string_view Trimmed(std::string_view text)
{
    // Leading and then trailing whitespace is cut from the view itself, without copying; a text of
    // only spaces ends up empty.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The span covers the whole table in scan-code order.
std::span<const KeyName> KeyNames() { return kKeyNames; }

uint8_t ScanCodeFromKeyName(std::string_view name)
{
    // Only the given name is trimmed, not the table entries, so table names must carry no spaces
    // at their ends.
    name = Trimmed(name);
    // A linear search over the table: " insert " trims to "insert", matches "Insert" and gives
    // 210.
    for (const KeyName &key : kKeyNames)
        if (SameName(name, key.name))
            return key.code;
    // No entry has code 0, so 0 stands for a name not found.
    return 0;
}

const char *KeyNameFromScanCode(uint8_t code)
{
    // Every code in the table is distinct, so the first match is the only one; codes with no
    // entry, such as 84 or 255, give null.
    for (const KeyName &key : kKeyNames)
        if (key.code == code)
            return key.name;
    return nullptr;
}

// Reasons are chosen by code alone, whether or not the code is named in the table.
const char *ReservedKeyReason(uint8_t code)
{
    switch (code) {
    case 1:
        return "Escape leaves the game";
    case 87:
        return "F11 switches between full screen and window";
    case 88:
        return "F12 saves a screenshot";
    // Minus, Equals, Keypad - and Keypad + (12, 13, 74, 78 in the table) share one reason.
    case 12:
    case 13:
    case 74:
    case 78:
        return "it changes the music volume";
    default:
        return nullptr;
    }
}

} // namespace tarn
