// platform.h -- one backend's services together, chosen once at start-up
#pragma once

#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/presenter.h"
#include "platform/system.h"
#include "platform/window.h"

#include <memory>
#include <string>

namespace tarn {

// The scan codes a gamepad plays as: its four directions and its A and B buttons.
struct PadCodes {
    uint8_t up, left, right, down, a, b;
};

struct PlatformOptions {
    bool windowed = false;
    // Pad 1 plays fighter 1's keys and pad 2 fighter 2's (the classic ones unless the settings
    // change them).
    PadCodes pads[2] = { { kDikNumpad8, kDikNumpad4, kDikNumpad6, kDikNumpad2, kDikInsert, kDikDelete },
        { kDikW, kDikA, kDikD, kDikS, kDikTab, kDikCapital } };
    // The picture at this whole multiple of 320 x 240 (the largest that fits when it does not),
    // or 0: the largest that fits.
    int scale = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Opens the window; false with `error` set when there is no display to open it on.
    virtual bool CreateWindow(const char *title, const char *className, std::string &error) = 0;
    virtual Window &GetWindow() = 0;
    virtual KeyboardDriver &Keyboard() = 0;
    virtual Clock &GetClock() = 0;
    virtual System &GetSystem() = 0;
    virtual Presenter &GetPresenter() = 0;
    virtual AudioDevice &Audio() = 0;
    // A short name for messages: "sdl" or "headless".
    virtual const char *Name() const = 0;
    // The keys pad `slot` (0 or 1) plays as from now on, when the player has set new keys for its
    // fighter while the game runs; any thread may ask. Backends without pads let it be.
    virtual void SetPadCodes(int slot, const PadCodes &codes)
    {
        (void)slot;
        (void)codes;
    }
    // The picture's whole multiple of 320 x 240 from now on (0: the largest that fits), when the
    // player chooses another in the game; any thread may ask. A window takes the new size at once.
    virtual void SetPictureScale(int scale) { (void)scale; }
};

} // namespace tarn
