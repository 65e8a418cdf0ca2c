// keyboard.h -- the platform's keyboard-state facility, read by scan code
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace tarn {

// DirectInput scan codes of the keys the game and the tools name.
constexpr uint8_t kDikEscape = 1;
constexpr uint8_t kDikTab = 15;
constexpr uint8_t kDikW = 17;
constexpr uint8_t kDikA = 30;
constexpr uint8_t kDikS = 31;
constexpr uint8_t kDikD = 32;
constexpr uint8_t kDikCapital = 58;
constexpr uint8_t kDikNumpad8 = 72;
constexpr uint8_t kDikNumpad4 = 75;
constexpr uint8_t kDikNumpad6 = 77;
constexpr uint8_t kDikNumpad2 = 80;
constexpr uint8_t kDikF12 = 88;
constexpr uint8_t kDikInsert = 210;
constexpr uint8_t kDikDelete = 211;

// 256 key states indexed by scan code; bit 7 set means down.
using KeyStates = std::array<uint8_t, 256>;

// An opened keyboard device.
class KeyboardSource {
public:
    virtual ~KeyboardSource() = default;
    // Starts delivering states; false when the device cannot be used.
    virtual bool Acquire() = 0;
    // Copies the current snapshot; false (and `states` untouched) when it cannot be read.
    virtual bool ReadState(KeyStates &states) = 0;
    // Stops delivering states.
    virtual void Unacquire() = 0;
};

// The keyboard facility that devices are created from.
class KeyboardDriver {
public:
    virtual ~KeyboardDriver() = default;
    // A new device, or null when none can be created.
    virtual std::unique_ptr<KeyboardSource> CreateDevice() = 0;
};

} // namespace tarn
