// mouse_state.cpp -- the mouse messages' effect on MouseState
#include "app/mouse_state.h"

namespace tarn {

namespace {

int32_t LParamX(uint32_t lParam) { return static_cast<int32_t>(lParam & 0xFFFF); }

int32_t LParamY(uint32_t lParam) { return static_cast<int16_t>(lParam >> 16); }

struct ButtonRule {
    uint8_t bit; // the message's own bit in `buttons`
    uint8_t releaseMask; // what a release keeps of `buttons`
    uint8_t latchBit;
    uint16_t pressCode, doubleCode, releaseCode, releaseAfterDoubleCode;
};

// Left, right and middle in message order; a release keeps only the bits above the
// button's own, so a right release also clears left, Shift and Control.
constexpr ButtonRule kButtons[3] = {
    { MOUSE_LEFT, 0xF8, 1, 1, 8, 256, 2048 },
    { MOUSE_RIGHT, 0xF0, 4, 2, 16, 512, 4096 },
    { MOUSE_MIDDLE, 0xE0, 2, 4, 32, 1024, 8192 },
};

} // namespace

uint8_t TranslateKeyState(uint32_t wParam)
{
    uint8_t flags = 0;
    if (wParam & kMkControl)
        flags |= MOUSE_CONTROL;
    if (wParam & kMkShift)
        flags |= MOUSE_SHIFT;
    if (wParam & kMkLButton)
        flags |= MOUSE_LEFT;
    if (wParam & kMkRButton)
        flags |= MOUSE_RIGHT;
    if (wParam & kMkMButton)
        flags |= MOUSE_MIDDLE;
    return flags;
}

void HandleMouseMove(MouseState &mouse, const WindowMessage &message)
{
    mouse.x = LParamX(message.lParam);
    mouse.y = LParamY(message.lParam);
    mouse.buttons = TranslateKeyState(message.wParam);
}

void HandleMouseButton(MouseState &mouse, const WindowMessage &message)
{
    const uint32_t index = static_cast<uint32_t>(message.message) - static_cast<uint32_t>(Msg::LButtonDown);
    const ButtonRule &rule = kButtons[index / 3];
    const uint32_t kind = index % 3; // 0 press, 1 release, 2 double-click

    MouseEvent event;
    event.x = LParamX(message.lParam);
    event.y = LParamY(message.lParam);
    event.flags = TranslateKeyState(message.wParam);
    if (kind == 1) {
        mouse.buttons &= rule.releaseMask;
        event.code = (mouse.doubleClickLatch & rule.latchBit) ? rule.releaseAfterDoubleCode : rule.releaseCode;
        event.flags &= static_cast<uint8_t>(~rule.bit);
    } else {
        mouse.buttons |= rule.bit;
        if (kind == 0) {
            mouse.doubleClickLatch &= static_cast<uint8_t>(~rule.latchBit);
            event.code = rule.pressCode;
        } else {
            mouse.doubleClickLatch |= rule.latchBit;
            event.code = rule.doubleCode;
        }
        event.flags |= rule.bit;
    }

    // One slot always stays free: the queue holds three events at most.
    if (mouse.tail == ((mouse.head + 1) & 3))
        return;
    mouse.events[mouse.head] = event;
    mouse.head = (mouse.head + 1) & 3;
}

} // namespace tarn
