// training_settings.cpp -- the dummy's actions by name
#include "game/training_settings.h"

#include <cstring>

namespace tarn {

namespace {
constexpr const char *kDummyNames[kDummyActions] = { "stand", "crouch", "jump", "walk", "cpu" };
} // namespace

// An out-of-range value, such as one cast from a bad integer, gives "?" instead of reading past
// the table.
const char *DummyActionName(DummyAction action)
{
    const auto index = static_cast<int32_t>(action);
    return index >= 0 && index < kDummyActions ? kDummyNames[index] : "?";
}

// Matches exactly, case included. On no match, `action` is left as it was, and the result is
// false.
bool DummyActionFromName(const char *name, DummyAction &action)
{
    for (int32_t i = 0; i < kDummyActions; ++i) {
        if (std::strcmp(name, kDummyNames[i]) == 0) {
            action = static_cast<DummyAction>(i);
            return true;
        }
    }
    return false;
}

} // namespace tarn
