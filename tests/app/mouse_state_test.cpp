// mouse_state_test.cpp -- the mouse queue, button masks and double-click latch
#include "app/mouse_state.h"

#include <gtest/gtest.h>

#include <vector>

namespace tarn {
namespace {

// Feeds window messages to HandleMouseButton and HandleMouseMove and checks the MouseState they
// change: the event queue in events between tail and head, the buttons mask and the position.
// QueuedCodes walks the queue from tail to head modulo 4. In the first test, events after the
// third are not queued, yet they still change buttons. A double-click message latches, so the
// release that follows it queues a different code than a release after a single press. Button
// builds a message from a wParam and an x, y packed by MakeMouseLParam.
WindowMessage Button(Msg message, uint32_t wParam = 0, int x = 10, int y = 20)
{
    return { message, wParam, MakeMouseLParam(x, y) };
}

std::vector<uint16_t> QueuedCodes(const MouseState &mouse)
{
    std::vector<uint16_t> codes;
    for (uint8_t i = mouse.tail; i != mouse.head; i = (i + 1) & 3)
        codes.push_back(mouse.events[i].code);
    return codes;
}

TEST(MouseState, TheQueueHoldsThreeEventsButButtonsKeepFollowing)
{
    MouseState mouse;
    HandleMouseButton(mouse, Button(Msg::LButtonDown));
    HandleMouseButton(mouse, Button(Msg::LButtonUp));
    HandleMouseButton(mouse, Button(Msg::RButtonDown));
    HandleMouseButton(mouse, Button(Msg::MButtonDown));
    // The fourth event, MButtonDown, is missing from the queue. The left release has cleared left
    // from the mask, and right and middle are both down.
    EXPECT_EQ(QueuedCodes(mouse), (std::vector<uint16_t> { 1, 256, 2 }));
    EXPECT_EQ(mouse.head, 3);
    EXPECT_EQ(mouse.buttons, MOUSE_RIGHT | MOUSE_MIDDLE);
}

TEST(MouseState, ReleaseCodesFollowTheDoubleClickLatch)
{
    struct Case {
        Msg down, dbl, up;
        uint16_t dblCode, upAfterDouble, upAfterSingle;
    };
    const Case cases[] = {
        { Msg::LButtonDown, Msg::LButtonDblClk, Msg::LButtonUp, 8, 2048, 256 },
        { Msg::RButtonDown, Msg::RButtonDblClk, Msg::RButtonUp, 16, 4096, 512 },
        { Msg::MButtonDown, Msg::MButtonDblClk, Msg::MButtonUp, 32, 8192, 1024 },
    };
    for (const Case &c : cases) {
        MouseState mouse;
        // The double-click message arrives without a press before it and still sets the latch.
        HandleMouseButton(mouse, Button(c.dbl));
        HandleMouseButton(mouse, Button(c.up));
        EXPECT_EQ(QueuedCodes(mouse), (std::vector<uint16_t> { c.dblCode, c.upAfterDouble }));
        // The next single press clears the latch.
        mouse.head = 0;
        HandleMouseButton(mouse, Button(c.down));
        HandleMouseButton(mouse, Button(c.up));
        EXPECT_EQ(QueuedCodes(mouse)[1], c.upAfterSingle);
    }
}

TEST(MouseState, ReleaseMasksClearTheLowerBitsToo)
{
    const struct {
        Msg up;
        uint8_t keeps;
    } cases[] = { { Msg::LButtonUp, 0xF8 }, { Msg::RButtonUp, 0xF0 }, { Msg::MButtonUp, 0xE0 } };
    for (const auto &c : cases) {
        MouseState mouse;
        HandleMouseMove(mouse, Button(Msg::MouseMove, kMkControl | kMkShift | kMkLButton | kMkRButton | kMkMButton));
        // The five wParam flags a move carries map onto the five low bits of buttons.
        ASSERT_EQ(mouse.buttons, 0x1F);
        HandleMouseButton(mouse, Button(c.up));
        EXPECT_EQ(mouse.buttons, 0x1F & c.keeps);
    }
}

TEST(MouseState, EventFlagsCarryTheButtonOnPressOnlyAndPositionsSignExtendY)
{
    MouseState mouse;
    // An x of 70000 keeps only its low 16 bits, 4464, while a y of -5 comes back as -5.
    HandleMouseButton(mouse, Button(Msg::RButtonDown, kMkShift, 70000, -5));
    HandleMouseButton(mouse, Button(Msg::RButtonUp, kMkShift | kMkRButton, 3, 4));
    EXPECT_EQ(mouse.events[0].flags, MOUSE_SHIFT | MOUSE_RIGHT);
    EXPECT_EQ(mouse.events[0].x, 70000 & 0xFFFF);
    EXPECT_EQ(mouse.events[0].y, -5);
    // The release's wParam has kMkRButton, yet its event flags hold only shift: the button appears
    // on presses alone.
    EXPECT_EQ(mouse.events[1].flags, MOUSE_SHIFT);
}

TEST(MouseState, MoveRebuildsButtonsFromTheKeyStateWord)
{
    MouseState mouse;
    // 65535 in the y half of lParam reads back as -1, so y is sign-extended from 16 bits.
    HandleMouseMove(mouse, Button(Msg::MouseMove, kMkControl | kMkMButton, 100, 65535));
    EXPECT_EQ(mouse.buttons, MOUSE_CONTROL | MOUSE_MIDDLE);
    EXPECT_EQ(mouse.x, 100);
    EXPECT_EQ(mouse.y, -1);
    // A move changes the position and the mask but queues no event.
    EXPECT_EQ(mouse.head, 0);
}

} // namespace
} // namespace tarn
