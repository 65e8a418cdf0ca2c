// training_settings.h -- what a training session starts with: the dummy, the health refill and the
// overlays shown, and the keys that change them while it runs
#pragma once

#include <cstdint>

namespace tarn {

// What the dummy (fighter 2) does when it is not playing back a recording.
enum class DummyAction : int32_t { Stand, Crouch, Jump, Walk, Computer };
constexpr int32_t kDummyActions = 5;

// "stand", "crouch", "jump", "walk", "cpu".
const char *DummyActionName(DummyAction action);
// True when `name` is one of the names above, with `action` set.
bool DummyActionFromName(const char *name, DummyAction &action);

// Overlays, each switched by a key of its own.
constexpr uint32_t OVERLAY_HIT_AREAS = 1; // the collision masks, translucent over the fighters
constexpr uint32_t OVERLAY_INPUTS = 2; // each fighter's last inputs and how long each was held
constexpr uint32_t OVERLAY_DAMAGE = 4; // the last blow's damage and the health left
constexpr uint32_t OVERLAY_FRAME_DATA = 8; // the last attack's frames and advantage
constexpr uint32_t OVERLAY_ALL = 15;

struct TrainingSettings {
    DummyAction dummy = DummyAction::Stand;
    bool refill = true; // health comes back a moment after a blow
    int32_t level = 2; // the computer's level when the dummy is the computer
    uint32_t overlays = OVERLAY_ALL;
};

// The training keys, as scan codes. None of them is a fighter's key in the classic table, Escape,
// F11, F12 or a volume key. F10 stays free: the window keeps it for the mouse cursor.
constexpr uint8_t kTrainDummyAction = 59; // F1: the next dummy action
constexpr uint8_t kTrainRefill = 60; // F2: health refill on or off
constexpr uint8_t kTrainReset = 61; // F3: both fighters back to their places, health full
constexpr uint8_t kTrainHitAreas = 62; // F4
constexpr uint8_t kTrainInputs = 63; // F5
constexpr uint8_t kTrainDamage = 64; // F6
constexpr uint8_t kTrainFrameData = 65; // F7
constexpr uint8_t kTrainRecordDummy = 66; // F8: record the dummy from fighter 1's keys, again to stop
constexpr uint8_t kTrainPlayDummy = 67; // F9: the dummy plays its recording in a loop, again to stop
constexpr uint8_t kTrainFreeze = 199; // Home
constexpr uint8_t kTrainStep = 209; // Page Down: one frame while frozen
constexpr uint8_t kTrainResume = 207; // End

} // namespace tarn
