// key_snapshot_test.cpp -- taps shorter than a frame, and keys held on the keyboard and a pad at once
#include "platform/sdl/key_snapshot.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

constexpr uint8_t kCode = 30;

TEST(KeySnapshot, ATapBetweenTwoReadsIsReadOnce)
{
    KeySnapshot snapshot;
    KeyStates states {};
    snapshot.SetKeyboard(kCode, true);
    snapshot.SetKeyboard(kCode, false);
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0x80);
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0);
    // A key held over several reads reads down in each, and up once released.
    snapshot.SetKeyboard(kCode, true);
    snapshot.Read(states);
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0x80);
    snapshot.SetKeyboard(kCode, false);
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0);
}

TEST(KeySnapshot, TheKeyboardAndThePadsHoldTheirKeysApart)
{
    KeySnapshot snapshot;
    KeyStates states {};
    snapshot.SetKeyboard(kCode, true);
    snapshot.SetPad(kCode, true);
    snapshot.SetKeyboard(kCode, false);
    snapshot.Read(states);
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0x80); // the pad still holds it
    // Losing the window's focus lets the keyboard go, not the pads, and forgets latched taps.
    snapshot.SetKeyboard(kCode + 1, true);
    snapshot.SetKeyboard(kCode + 1, false);
    snapshot.ReleaseAllKeyboard();
    snapshot.Read(states);
    EXPECT_EQ(states[kCode], 0x80);
    EXPECT_EQ(states[kCode + 1], 0);
    // Code 0 is no key.
    snapshot.SetKeyboard(0, true);
    snapshot.Read(states);
    EXPECT_EQ(states[0], 0);
}

} // namespace
} // namespace tarn
