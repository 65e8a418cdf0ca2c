// demo_fight.cpp -- the demo fight as beats of held keys, expanded to one snapshot per Poll
#include "tools/assetgen/demo_fight.h"

#include "formats/key_recording_format.h"

#include <initializer_list>

namespace tarn::assetgen {

namespace {

// The fighters' keys by what they do (fighter 1 on the keypad, fighter 2 on the left hand).
constexpr uint8_t kRight1 = kDikNumpad6, kLeft1 = kDikNumpad4, kCrouch1 = kDikNumpad2, kJump1 = kDikNumpad8;
constexpr uint8_t kPunch1 = kDikInsert, kKick1 = kDikDelete;
constexpr uint8_t kRight2 = kDikD, kLeft2 = kDikA, kCrouch2 = kDikS, kJump2 = kDikW;
constexpr uint8_t kPunch2 = kDikTab, kKick2 = kDikCapital;

// A stretch of the fight: these keys held for this many frames. A held attack key attacks again
// as soon as the last attack is over, so a beat of n punches lasts about 23 × n frames (21 for
// kicks); a hit fighter cannot answer for 16 frames.
struct Beat {
    int frames;
    std::initializer_list<uint8_t> keys;
};

// The last beat lasts exactly until the frame on which fighter 2's knock-out ends: the replay then
// reads Escape, which ends the wait after the match at once. Redrawn fighters can change where
// blows land; the demo test (GameFixture) says so when the fight no longer ends this way.
// clang-format off
const Beat kFight[] = {
    { 15, {} },                          // both wait for the bell
    { 10, { kRight1, kLeft2 } },         // walk in from 230 pixels apart to 130
    { 32, { kJump1 } },                  // fighter 1 jumps on the spot
    { 8,  { kCrouch2 } },                // fighter 2 ducks
    { 11, { kRight1, kLeft2 } },         // both close in to the gap of 20
    { 69, { kPunch1 } },                 // three punches land
    { 6,  {} },
    { 63, { kKick2 } },                  // fighter 2 kicks back three times
    { 12, {} },
    { 12, { kLeft1, kRight2 } },         // both back off to 140 apart
    { 32, { kJump2, kLeft2 } },          // fighter 2 leaps in
    { 3,  { kRight1 } },                 // and fighter 1 steps up
    { 84, { kKick1 } },                  // four kicks land
    { 6,  {} },
    { 12, { kCrouch1 } },                // fighter 1 ducks
    { 92, { kPunch2 } },                 // and takes four punches
    { 12, {} },
    { 30, { kLeft1 } },                  // fighter 1 backs off to the edge; the scene scrolls
    { 32, { kJump1, kRight1 } },         // and jumps back in
    { 8,  { kRight1 } },
    { 42, { kKick2 } },                  // fighter 2 kicks twice
    { 12, {} },
    { 735, { kKick1 } },                 // fighter 1 kicks until fighter 2 is down
};
// clang-format on

} // namespace

std::vector<KeyStates> DemoFightPolls()
{
    std::vector<KeyStates> polls;
    for (const Beat &beat : kFight) {
        KeyStates states {};
        for (uint8_t code : beat.keys)
            states[code] = 0x80;
        polls.insert(polls.end(), static_cast<size_t>(beat.frames), states);
    }
    return polls;
}

std::vector<uint8_t> WriteDemoRecording(const std::vector<KeyStates> &polls)
{
    std::string text = std::string(kKeyRecordingHeader) + "\n";
    for (const KeyStates &states : polls) {
        text += FormatKeyRecordingLine(states).View();
        text += '\n';
    }
    return { text.begin(), text.end() };
}

} // namespace tarn::assetgen
