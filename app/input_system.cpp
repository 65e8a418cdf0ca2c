// input_system.cpp -- opening, polling and closing the keyboard; the character ring
#include "app/input_system.h"

namespace tarn {

InputSystem::InputSystem(InputContext &context)
    : context(context)
{
}

InputSystem::InputSystem(InputContext &context, Window *window, KeyboardDriver *driver)
    : context(context)
{
    // The first input owner keeps its window: later ones share it.
    if (context.keyboardDriver)
        return;
    context.window = window;
    context.keyboardDriver = driver;
}

void InputSystem::Release(InputContext &context) { context.keyboardDriver = nullptr; }

KeyboardDevice::KeyboardDevice(InputContext &context)
    : InputSystem(context)
{
}

KeyboardDevice::~KeyboardDevice()
{
    std::lock_guard lock(ringLock);
    if (device)
        Close();
}

int KeyboardDevice::Open()
{
    if (!context.keyboardDriver)
        return 0;
    keyState.fill(0);
    std::unique_ptr<KeyboardSource> created = context.keyboardDriver->CreateDevice();
    if (!created)
        return 0;
    if (!created->Acquire())
        return 0; // released with `created`
    device = std::move(created);
    return 1;
}

int KeyboardDevice::Poll()
{
    if (!device) {
        keyState.fill(0);
        return 0;
    }
    // A failed read keeps the last snapshot.
    device->ReadState(keyState);
    return 1;
}

void KeyboardDevice::PushChar(uint8_t code)
{
    std::lock_guard lock(ringLock);
    if (count == kRingSize)
        return;
    charRing[writeIndex] = code;
    ++count;
    writeIndex = (writeIndex + 1) & (kRingSize - 1);
}

void KeyboardDevice::Close()
{
    if (!device)
        return;
    device->Unacquire();
    device.reset();
}

} // namespace tarn
