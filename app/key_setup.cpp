// key_setup.cpp -- the keys a fighter may take, and why the others are refused
#include "app/key_setup.h"

#include "app/key_names.h"

namespace tarn {

namespace {

// Both tables follow the same action order. The functions below index them without a range check,
// so action must be from 0 to kFighterActionCount - 1.
constexpr const char *kActionNames[kFighterActionCount] = { "JUMP", "LEFT", "RIGHT", "CROUCH", "ATTACK 1", "ATTACK 2" };
constexpr uint32_t FighterKeys::*kActionKeys[kFighterActionCount] = { &FighterKeys::jump, &FighterKeys::left,
    &FighterKeys::right, &FighterKeys::crouch, &FighterKeys::attack1, &FighterKeys::attack2 };

} // namespace

const char *FighterActionName(int32_t action) { return kActionNames[action]; }

// The pointer to member yields a reference into `keys`, so SetFighterKey can assign through it.
uint32_t &FighterActionKey(FighterKeys &keys, int32_t action) { return keys.*kActionKeys[action]; }

bool SetFighterKey(FighterKeys (&keys)[2], int32_t fighter, int32_t action, uint8_t code, std::string &refusal)
{
    const char *name = KeyNameFromScanCode(code);
    if (!name) {
        refusal = "this key cannot be named in the settings";
        return false;
    }
    if (const char *reason = ReservedKeyReason(code)) {
        refusal = std::string(name) + ": " + reason;
        return false;
    }
    for (int32_t f = 0; f < 2; ++f) {
        for (int32_t a = 0; a < kFighterActionCount; ++a) {
            // Only the low byte is compared. The slot being set is skipped: if fighter 0's LEFT
            // already holds 30 and 30 is pressed, nothing else matches, so it is kept and true is
            // returned.
            if ((FighterActionKey(keys[f], a) & 255) != code || (f == fighter && a == action))
                continue;
            // The same fighter gets "NAME is already JUMP"; the other fighter gets "NAME is
            // fighter 2's", numbered from 1.
            refusal = std::string(name)
                + (f == fighter ? " is already " + std::string(kActionNames[a])
                                : " is fighter " + std::to_string(f + 1) + "'s");
            return false;
        }
    }
    FighterActionKey(keys[fighter], action) = code;
    refusal.clear();
    return true;
}

PadCodes PadCodesOf(const FighterKeys &keys)
{
    // The cast keeps the low 8 bits, the same byte SetFighterKey compares.
    const auto code = [](uint32_t key) { return static_cast<uint8_t>(key); };
    return { code(keys.jump), code(keys.left), code(keys.right), code(keys.crouch), code(keys.attack1),
        code(keys.attack2) };
}

} // namespace tarn
