// menu_keys.cpp -- presses of the navigation keys, from one snapshot to the next
#include "app/menu_keys.h"

#include <utility>

namespace tarn {

namespace {

// Turns key snapshots into menu presses. Read walks every code from 1 to 255 and counts a key as
// pressed only when it is down now, was up in the previous snapshot, and an earlier Read has
// primed the held table. The first such key is given a meaning by KeyMeaning, which tries the
// fixed navigation codes before each fighter's bound keys, so a fighter key bound to an arrow
// still means that arrow.
constexpr uint8_t kDikReturn = 28;
constexpr uint8_t kDikBackspace = 14;
constexpr uint8_t kDikSpace = 57;
constexpr uint8_t kDikKeypadEnter = 156;
constexpr uint8_t kDikUp = 200;
constexpr uint8_t kDikLeft = 203;
constexpr uint8_t kDikRight = 205;
constexpr uint8_t kDikDown = 208;

MenuKey KeyMeaning(uint8_t code, const FighterKeys *fighterKeys)
{
    switch (code) {
    case kDikUp:
        return MenuKey::Up;
    case kDikDown:
        return MenuKey::Down;
    case kDikLeft:
        return MenuKey::Left;
    case kDikRight:
        return MenuKey::Right;
    case kDikReturn:
    case kDikKeypadEnter:
    case kDikSpace:
        return MenuKey::Choose;
    case kDikEscape:
    case kDikBackspace:
        return MenuKey::Back;
    default:
        break;
    }
    for (int f = 0; f < 2; ++f) {
        const FighterKeys &keys = fighterKeys[f];
        const std::pair<uint32_t, MenuKey> meanings[]
            = { { keys.jump, MenuKey::Up }, { keys.crouch, MenuKey::Down }, { keys.left, MenuKey::Left },
                  { keys.right, MenuKey::Right }, { keys.attack1, MenuKey::Choose }, { keys.attack2, MenuKey::Back } };
        // Only the low byte of a bound key is compared with the snapshot code. Fighter 1's keys
        // are tried before fighter 2's, so a code bound by both takes fighter 1's meaning.
        for (const auto &[key, meaning] : meanings)
            if ((key & 255) == code)
                return meaning;
    }
    return MenuKey::None;
}

} // namespace

MenuKey MenuKeys::Read(const KeyInput &keys, const FighterKeys *fighterKeys)
{
    MenuKey first = MenuKey::None;
    anyPressed = false;
    pressedCode = 0;
    for (uint32_t code = 1; code < 256; ++code) {
        const bool down = keys.IsKeyDown(code) != 0;
        const bool pressed = down && primed && !held[code];
        // The held table is updated for every code, even after a press has been found, so keys
        // further along still learn their state and are not seen as new presses on the next Read.
        held[code] = down ? 1 : 0;
        if (!pressed)
            continue;
        if (!anyPressed)
            pressedCode = static_cast<uint8_t>(code);
        anyPressed = true;
        if (first == MenuKey::None)
            first = KeyMeaning(static_cast<uint8_t>(code), fighterKeys);
    }
    primed = true;
    return first;
}

} // namespace tarn
