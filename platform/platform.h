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

struct PlatformOptions {
    bool windowed = false;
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
};

} // namespace tarn
