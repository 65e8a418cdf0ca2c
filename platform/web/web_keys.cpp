// web_keys.cpp -- the table from KeyboardEvent.code names to scan codes, and the pads' keys
#include "platform/web/web_keys.h"

#include "platform/keyboard.h"

#include <algorithm>
#include <array>

namespace tarn {

namespace {

struct CodePair {
    std::string_view code;
    uint8_t scanCode;
};

// The same keys as the desktop's table, named as browsers name them; sorted by name for the
// binary search below (checked when the table is built).
// clang-format off
constexpr CodePair kUnsortedPairs[] = {
    { "Escape", 1 },
    { "Digit1", 2 }, { "Digit2", 3 }, { "Digit3", 4 }, { "Digit4", 5 }, { "Digit5", 6 },
    { "Digit6", 7 }, { "Digit7", 8 }, { "Digit8", 9 }, { "Digit9", 10 }, { "Digit0", 11 },
    { "Minus", 12 }, { "Equal", 13 }, { "Backspace", 14 }, { "Tab", 15 },
    { "KeyQ", 16 }, { "KeyW", 17 }, { "KeyE", 18 }, { "KeyR", 19 }, { "KeyT", 20 }, { "KeyY", 21 },
    { "KeyU", 22 }, { "KeyI", 23 }, { "KeyO", 24 }, { "KeyP", 25 }, { "BracketLeft", 26 },
    { "BracketRight", 27 }, { "Enter", 28 }, { "ControlLeft", 29 },
    { "KeyA", 30 }, { "KeyS", 31 }, { "KeyD", 32 }, { "KeyF", 33 }, { "KeyG", 34 }, { "KeyH", 35 },
    { "KeyJ", 36 }, { "KeyK", 37 }, { "KeyL", 38 }, { "Semicolon", 39 }, { "Quote", 40 },
    { "Backquote", 41 }, { "ShiftLeft", 42 }, { "Backslash", 43 },
    { "KeyZ", 44 }, { "KeyX", 45 }, { "KeyC", 46 }, { "KeyV", 47 }, { "KeyB", 48 }, { "KeyN", 49 },
    { "KeyM", 50 }, { "Comma", 51 }, { "Period", 52 }, { "Slash", 53 }, { "ShiftRight", 54 },
    { "NumpadMultiply", 55 }, { "AltLeft", 56 }, { "Space", 57 }, { "CapsLock", 58 },
    { "F1", 59 }, { "F2", 60 }, { "F3", 61 }, { "F4", 62 }, { "F5", 63 }, { "F6", 64 },
    { "F7", 65 }, { "F8", 66 }, { "F9", 67 }, { "F10", 68 }, { "NumLock", 69 },
    { "ScrollLock", 70 }, { "Numpad7", 71 }, { "Numpad8", 72 }, { "Numpad9", 73 },
    { "NumpadSubtract", 74 }, { "Numpad4", 75 }, { "Numpad5", 76 }, { "Numpad6", 77 },
    { "NumpadAdd", 78 }, { "Numpad1", 79 }, { "Numpad2", 80 }, { "Numpad3", 81 },
    { "Numpad0", 82 }, { "NumpadDecimal", 83 }, { "IntlBackslash", 86 },
    { "F11", 87 }, { "F12", 88 }, { "NumpadEnter", 156 }, { "ControlRight", 157 },
    { "NumpadDivide", 181 }, { "PrintScreen", 183 }, { "AltRight", 184 }, { "Pause", 197 },
    { "Home", 199 }, { "ArrowUp", 200 }, { "PageUp", 201 }, { "ArrowLeft", 203 },
    { "ArrowRight", 205 }, { "End", 207 }, { "ArrowDown", 208 }, { "PageDown", 209 },
    { "Insert", 210 }, { "Delete", 211 }, { "MetaLeft", 219 }, { "MetaRight", 220 },
    { "ContextMenu", 221 },
};
// clang-format on

constexpr size_t kPairCount = std::size(kUnsortedPairs);

// Copies the table and sorts it by name at compile time, so the table can stay in scan-code order
// while lookups still get a binary search.
constexpr std::array<CodePair, kPairCount> SortedPairs()
{
    std::array<CodePair, kPairCount> pairs {};
    std::copy(std::begin(kUnsortedPairs), std::end(kUnsortedPairs), pairs.begin());
    std::sort(pairs.begin(), pairs.end(), [](const CodePair &a, const CodePair &b) { return a.code < b.code; });
    return pairs;
}

// The sorted table that every lookup searches; it is a constant, so nothing is built at startup.
constexpr std::array<CodePair, kPairCount> kPairs = SortedPairs();

// A name listed twice would make one of its scan codes unreachable.
constexpr bool NamesAreUnique()
{
    // Sorting puts equal names side by side, so comparing each entry with the one before it finds
    // any duplicate, and the static_assert below then stops the build.
    for (size_t i = 1; i < kPairCount; ++i)
        if (kPairs[i - 1].code == kPairs[i].code)
            return false;
    return true;
}
static_assert(NamesAreUnique(), "a key name is listed twice");

} // namespace

uint8_t ScanCodeFromKeyCode(std::string_view code)
{
    // lower_bound finds the first entry whose name is not less than `code`. For example, "KeyW"
    // lands on its own entry and gives 17, while "F13" lands on another name and gives 0.
    const auto at = std::lower_bound(kPairs.begin(), kPairs.end(), code,
        [](const CodePair &pair, std::string_view name) { return pair.code < name; });
    // Both checks are needed. The end means the name sorts after every entry, and a different name
    // there means it sorts between two entries.
    return at != kPairs.end() && at->code == code ? at->scanCode : 0;
}

PadKeys PadScanCodes(const PadCodes &codes, uint32_t bits)
{
    // The value-initialised PadKeys leaves every slot the loop does not fill at 0.
    PadKeys keys {};
    // Start always sends kDikEscape, whatever fighter keys `codes` holds. The seven entries match
    // the seven slots, so `n` cannot run past the array.
    const std::pair<uint32_t, uint8_t> map[] = {
        { kPadUp, codes.up },
        { kPadLeft, codes.left },
        { kPadRight, codes.right },
        { kPadDown, codes.down },
        { kPadA, codes.a },
        { kPadB, codes.b },
        { kPadStart, kDikEscape },
    };
    size_t n = 0;
    // Set bits fill slots from the front, in this table's order. For example, bits 17 (kPadUp |
    // kPadA) give codes.up in slot 0 and codes.a in slot 1.
    for (const auto &[bit, code] : map)
        if (bits & bit)
            keys.codes[n++] = code;
    return keys;
}

} // namespace tarn
