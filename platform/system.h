// system.h -- process-level services: error box, processor check, screen saver, cursor, threads
#pragma once

#include <string_view>

namespace tarn {

class System {
public:
    virtual ~System() = default;
    // Shows a modal error to the player (and always writes it to stderr).
    virtual void ShowError(std::string_view caption, std::string_view text) = 0;
    // True when the processor has a readable time-stamp counter.
    virtual bool CpuHasTimeStampCounter() = 0;
    // Reads whether the screen saver is active; false when the setting cannot be read.
    virtual bool GetScreenSaverActive(bool &active) = 0;
    // Turns the screen saver on or off.
    virtual void SetScreenSaverActive(bool active) = 0;
    // Raises or lowers the cursor's display count by one and returns the new count; the cursor
    // shows while the count is 0 or more.
    virtual int ShowCursor(bool show) = 0;
    // Gives the calling thread the highest normal priority.
    virtual void RaiseThreadPriority() = 0;
};

} // namespace tarn
