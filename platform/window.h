// window.h -- the window and its message queue, as the application shell sees them
#pragma once

#include <cstdint>

namespace tarn {

// Messages keep the classic window-message numbers so that the shell's handling reads like the
// tables it follows; each backend translates its own events into them.
enum class Msg : uint32_t {
    None = 0,
    Destroy = 2,
    Close = 16,
    Quit = 0x12,
    KeyDown = 0x100,
    KeyUp = 0x101,
    Char = 0x102,
    SysKeyDown = 0x104,
    SysKeyUp = 0x105,
    MouseMove = 0x200,
    LButtonDown = 0x201,
    LButtonUp = 0x202,
    LButtonDblClk = 0x203,
    RButtonDown = 0x204,
    RButtonUp = 0x205,
    RButtonDblClk = 0x206,
    MButtonDown = 0x207,
    MButtonUp = 0x208,
    MButtonDblClk = 0x209,
};

// Virtual-key codes the backends produce for Msg::KeyDown.
constexpr uint32_t kVkPrior = 33;
constexpr uint32_t kVkNext = 34;
constexpr uint32_t kVkEnd = 35;
constexpr uint32_t kVkHome = 36;
constexpr uint32_t kVkLeft = 37;
constexpr uint32_t kVkUp = 38;
constexpr uint32_t kVkRight = 39;
constexpr uint32_t kVkDown = 40;
constexpr uint32_t kVkInsert = 45;
constexpr uint32_t kVkDelete = 46;
constexpr uint32_t kVkF1 = 112; // F1..F12 are consecutive
constexpr uint32_t kVkF10 = 121;
constexpr uint32_t kVkF11 = 122;
constexpr uint32_t kVkF12 = 123;
// The volume keys: '+' and '-' on the keypad and on the main block.
constexpr uint32_t kVkAdd = 0x6B;
constexpr uint32_t kVkSubtract = 0x6D;
constexpr uint32_t kVkOemPlus = 0xBB;
constexpr uint32_t kVkOemMinus = 0xBD;

// Mouse key-state bits of a message's wParam.
constexpr uint32_t kMkLButton = 1;
constexpr uint32_t kMkRButton = 2;
constexpr uint32_t kMkShift = 4;
constexpr uint32_t kMkControl = 8;
constexpr uint32_t kMkMButton = 16;

struct WindowMessage {
    Msg message = Msg::None;
    uint32_t wParam = 0;
    // Mouse messages: x in the low 16 bits, y in the high 16 bits.
    uint32_t lParam = 0;
};

// Packs a client position into a mouse message's lParam.
constexpr uint32_t MakeMouseLParam(int x, int y)
{
    return (static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) << 16);
}

class Window {
public:
    virtual ~Window() = default;
    // Main thread only: takes the next message, sleeping until there is one.
    virtual WindowMessage WaitMessage() = 0;
    // Any thread: queues a message for the main thread's loop.
    virtual void PostMessage(const WindowMessage &message) = 0;
    // The cursor position in client pixels at start-up.
    virtual void CursorPosition(int &x, int &y) = 0;
    // Main thread: shows the game on the whole screen or in a window; false when this window
    // cannot (nothing changes then).
    virtual bool SetFullscreen(bool /*fullscreen*/) { return false; }
};

} // namespace tarn
