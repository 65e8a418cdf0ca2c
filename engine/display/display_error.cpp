// display_error.cpp -- the messages for refused display set-up calls
#include "engine/display/display_error.h"

namespace tarn {

// Maps each DisplayError to a fixed line; the strings are literals with static storage, so the
// caller may keep the pointer as long as it likes and never frees it.
const char *DescribeDisplayError(DisplayError error)
{
    switch (error) {
    case DisplayError::None:
        return "no error";
    case DisplayError::UnknownDriver:
        return "no such display driver (only the primary display exists)";
    case DisplayError::NoDevice:
        return "the display device is not set up";
    case DisplayError::NoWindow:
        return "full-screen mode needs a window";
    case DisplayError::LockNotEnded:
        return "the drawing surface cannot be unlocked";
    case DisplayError::BadModeSize:
        return "the display mode's width or height is 0 or too large";
    case DisplayError::DepthRefused:
        return "the screen cannot show the mode's colour depth";
    case DisplayError::NoAgreedMode:
        return "no display mode was agreed with the screen";
    case DisplayError::NotBuilt:
        return "depth buffers and 3D devices are not supported";
    case DisplayError::OutOfMemory:
        return "no memory for the display surfaces";
    }
    // Reached only for a value that names no enumerator, such as an integer cast to DisplayError,
    // because every named value returns inside the switch.
    return "unknown display error";
}

} // namespace tarn
