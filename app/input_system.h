// input_system.h -- the input owner and the keyboard device with its character ring
#pragma once

#include "game/key_input.h"
#include "platform/keyboard.h"

#include <cstdint>
#include <memory>
#include <mutex>

namespace tarn {

class Window;

// The state every InputSystem shares: one per process, owned by the shell and passed to each
// input object, so that the first creation wins as the input owner.
struct InputContext {
    KeyboardDriver *keyboardDriver = nullptr;
    Window *window = nullptr;
};

class InputSystem {
public:
    // Used as the base of KeyboardDevice: touches nothing.
    explicit InputSystem(InputContext &context);
    // Keeps `window` and the platform's keyboard facility, unless an owner exists already.
    InputSystem(InputContext &context, Window *window, KeyboardDriver *driver);
    virtual ~InputSystem() = default;

    // Drops the keyboard facility for every input object of the context.
    static void Release(InputContext &context);

protected:
    InputContext &context;
};

class KeyboardDevice final : public InputSystem, public KeyInput {
public:
    static constexpr uint32_t kRingSize = 32;

    explicit KeyboardDevice(InputContext &context);
    ~KeyboardDevice() override;

    int Open() override;
    int Poll() override;
    int IsKeyDown(uint32_t code) const override { return (keyState[code & 255] & 0x80) ? 1 : 0; }
    // Main thread: appends a character or special-key code to the ring; dropped when it is full.
    void PushChar(uint8_t code);
    void Close();

    // The ring, for tests and for a future reader; read under ringLock.
    uint8_t charRing[kRingSize] = {};
    KeyStates keyState {};
    uint32_t readIndex = 0;
    uint32_t writeIndex = 0;
    uint32_t count = 0;
    std::mutex ringLock;

    bool HasDevice() const { return device != nullptr; }

private:
    std::unique_ptr<KeyboardSource> device;
};

} // namespace tarn
