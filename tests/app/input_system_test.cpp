// input_system_test.cpp -- the keyboard device on the headless keyboard
#include "app/input_system.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

// Each test gets a fresh headless platform and input context.
struct KeyboardFixture : ::testing::Test {
    HeadlessPlatform platform;
    InputContext context;
};

TEST_F(KeyboardFixture, IsKeyDownUsesTheLowEightBitsOfTheCode)
{
    InputSystem input(context, &platform.window, &platform.keyboard);
    KeyboardDevice keyboard(context);
    ASSERT_EQ(keyboard.Open(), 1);
    platform.keyboard.SetKey(kDikEscape, true);
    EXPECT_EQ(keyboard.Poll(), 1);
    EXPECT_EQ(keyboard.IsKeyDown(1), 1);
    // 257 & 255 = 1, so code 257 reads the same key as code 1, Escape.
    EXPECT_EQ(keyboard.IsKeyDown(257), 1);
    EXPECT_EQ(keyboard.IsKeyDown(2), 0);
}

// Every way Open can fail leaves a device on which every key reads as up.
TEST_F(KeyboardFixture, FailedOpenReadsEveryKeyAsUp)
{
    // The three ways Open can fail: no keyboard driver given to InputSystem, creating the device
    // fails, or acquiring it fails.
    enum Failure { NoInputOwner, NoDevice, NotAcquired };
    for (Failure failure : { NoInputOwner, NoDevice, NotAcquired }) {
        InputContext ctx;
        HeadlessPlatform p;
        p.keyboard.failCreate = failure == NoDevice;
        p.keyboard.failAcquire = failure == NotAcquired;
        InputSystem input(ctx, &p.window, failure == NoInputOwner ? nullptr : &p.keyboard);
        KeyboardDevice keyboard(ctx);
        // A stale snapshot full of held keys shows that a failed Open clears it.
        keyboard.keyState.fill(0x80); // left over from an earlier run
        EXPECT_EQ(keyboard.Open(), 0) << failure;
        // A key set after the failed Open must still not reach the snapshot.
        p.keyboard.SetKey(kDikEscape, true);
        EXPECT_EQ(keyboard.Poll(), 0) << failure;
        for (uint32_t code = 0; code < 256; ++code)
            ASSERT_EQ(keyboard.IsKeyDown(code), 0) << failure << " code " << code;
        EXPECT_FALSE(keyboard.HasDevice());
    }
}

TEST_F(KeyboardFixture, FailedReadKeepsTheLastSnapshot)
{
    InputSystem input(context, &platform.window, &platform.keyboard);
    KeyboardDevice keyboard(context);
    ASSERT_EQ(keyboard.Open(), 1);
    platform.keyboard.SetKey(kDikNumpad6, true);
    keyboard.Poll();
    // With failRead, Poll still returns 1 but keeps the earlier snapshot, so the release of Numpad
    // 6 goes unseen.
    platform.keyboard.failRead = true;
    platform.keyboard.SetKey(kDikNumpad6, false);
    EXPECT_EQ(keyboard.Poll(), 1);
    EXPECT_EQ(keyboard.IsKeyDown(kDikNumpad6), 1);
}

TEST_F(KeyboardFixture, TheThirtyThirdCharacterIsDroppedAndTheLockIsFree)
{
    KeyboardDevice keyboard(context);
    for (uint8_t i = 0; i < 32; ++i)
        keyboard.PushChar(static_cast<uint8_t>('a' + i % 26));
    EXPECT_EQ(keyboard.count, 32u);
    // Thirty-two characters fill the ring and wrap the write index back to 0.
    EXPECT_EQ(keyboard.writeIndex, 0u);
    const uint8_t before = keyboard.charRing[0];
    keyboard.PushChar('!');
    EXPECT_EQ(keyboard.count, 32u);
    EXPECT_EQ(keyboard.writeIndex, 0u);
    // The thirty-third push is dropped without overwriting the oldest character.
    EXPECT_EQ(keyboard.charRing[0], before);
    EXPECT_EQ(keyboard.readIndex, 0u);
    // Checks that the drop path released the ring's lock.
    ASSERT_TRUE(keyboard.ringLock.try_lock());
    keyboard.ringLock.unlock();
}

TEST_F(KeyboardFixture, ASecondInputSystemKeepsTheFirstOwnerAndWindow)
{
    HeadlessPlatform other;
    InputSystem first(context, &platform.window, &platform.keyboard);
    InputSystem second(context, &other.window, &other.keyboard);
    // The second InputSystem does not replace the owner or window that the first one set.
    EXPECT_EQ(context.keyboardDriver, &platform.keyboard);
    EXPECT_EQ(context.window, &platform.window);

    // Once released, a new owner may take its place.
    InputSystem::Release(context);
    EXPECT_EQ(context.keyboardDriver, nullptr);
    InputSystem third(context, &other.window, &other.keyboard);
    EXPECT_EQ(context.keyboardDriver, &other.keyboard);
}

TEST_F(KeyboardFixture, KeyScriptDrivesTheSnapshotByFrame)
{
    // The script presses Escape at frame 2, and each Present advances the frame, so Escape shows
    // only on the third Poll.
    platform.keyboard.script.Add(2, kDikEscape, true);
    InputSystem input(context, &platform.window, &platform.keyboard);
    KeyboardDevice keyboard(context);
    ASSERT_EQ(keyboard.Open(), 1);
    const FrameView frame { nullptr, 0, 0, 0 };
    for (int presented = 0; presented < 3; ++presented) {
        keyboard.Poll();
        EXPECT_EQ(keyboard.IsKeyDown(kDikEscape), presented >= 2 ? 1 : 0) << presented;
        platform.presenter.Present(frame);
    }
}

} // namespace
} // namespace tarn
