// display_error.h -- why a display set-up call refused, kept in the display record for the caller
#pragma once

#include <cstdint>

namespace tarn {

enum class DisplayError : uint8_t {
    None,
    UnknownDriver, // InitDisplay was given a driver other than the primary display
    NoDevice, // the call needs the device of InitDisplay, and there is none
    NoWindow, // the exclusive cooperative level needs a window
    LockNotEnded, // the drawing surface's lock could not be ended first
    BadModeSize, // a side of the mode is 0 or above kMaxSurfaceSide
    DepthRefused, // the screen cannot show the mode's colour depth
    NoAgreedMode, // the record's mode is not the mode the screen agreed to
    NotBuilt, // a depth buffer or a 3D device was asked for: the software device has neither
    OutOfMemory, // a surface could not be allocated
};

// One line for a message, such as "the screen cannot show the mode's colour depth".
const char *DescribeDisplayError(DisplayError error);

} // namespace tarn
