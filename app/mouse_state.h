// mouse_state.h -- the shell's mouse position, buttons and three-event queue
#pragma once

#include "platform/window.h"

#include <cstdint>

namespace tarn {

// `buttons` and event flags: Control, Shift, left, right, middle.
constexpr uint8_t MOUSE_CONTROL = 1;
constexpr uint8_t MOUSE_SHIFT = 2;
constexpr uint8_t MOUSE_LEFT = 4;
constexpr uint8_t MOUSE_RIGHT = 8;
constexpr uint8_t MOUSE_MIDDLE = 16;

struct MouseEvent {
    int32_t x = 0;
    int32_t y = 0;
    uint16_t code = 0;
    uint8_t flags = 0;
};

struct MouseState {
    int32_t x = 0;
    int32_t y = 0;
    uint8_t buttons = 0;
    // bit 0 left, bit 1 middle, bit 2 right: the last press of that button was a double-click
    uint8_t doubleClickLatch = 0;
    MouseEvent events[4] = {};
    uint8_t head = 0;
    uint8_t tail = 0; // nothing in this program reads the queue, so it stays 0
};

// The message key-state word in the `buttons` layout.
uint8_t TranslateKeyState(uint32_t wParam);

// Mouse move: position and buttons from the message.
void HandleMouseMove(MouseState &mouse, const WindowMessage &message);

// Button messages (press, release, double-click of each button): updates `buttons` and the
// latch, then queues one event unless three are already waiting.
void HandleMouseButton(MouseState &mouse, const WindowMessage &message);

inline bool IsMouseButtonMessage(Msg m) { return m >= Msg::LButtonDown && m <= Msg::MButtonDblClk; }

} // namespace tarn
