// headless_platform.h -- the test backend: virtual time, scripted keys, recorded calls and frames
#pragma once

#include "platform/headless/key_script.h"
#include "platform/platform.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

namespace tarn {

// Messages are injected by tests (or posted by the game thread) and taken by the shell's loop.
class HeadlessWindow final : public Window {
public:
    WindowMessage WaitMessage() override;
    void PostMessage(const WindowMessage &message) override;
    void CursorPosition(int &x, int &y) override;

    int cursorX = 0;
    int cursorY = 0;

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<WindowMessage> queue;
};

// Told before the virtual clock moves, by the thread that moves it; may block until whatever must
// happen before that moment has happened.
class ClockListener {
public:
    virtual ~ClockListener() = default;
    virtual void BeforeAdvance(uint32_t nowMs, uint32_t deltaMs) = 0;
};

// Virtual time: the clock moves only when it is read or slept on, so runs are repeatable and as
// fast as the machine allows. Every NowMs() read returns the time and then advances it by
// `msPerRead`; SleepMs advances it by the amount asked. The cycle counter advances by
// `cyclesPerRead` per read, except that values queued by a test are returned first, in order.
class HeadlessClock final : public Clock {
public:
    uint32_t NowMs() override;
    uint64_t CycleCounter() override;
    void SleepMs(uint32_t ms) override;

    void SetNow(uint32_t ms) { now.store(ms); }
    uint32_t Peek() const { return now.load(); }
    void SetListener(ClockListener *l) { listener.store(l); }
    // The next CycleCounter() reads return these values, one per read.
    void QueueCycleReads(std::initializer_list<uint64_t> values);
    // How many NowMs() reads there have been.
    uint64_t NowReads() const { return nowReads.load(); }

    std::atomic<uint32_t> msPerRead { 1 };
    std::atomic<uint64_t> cyclesPerRead { 1000 };

private:
    void Advance(uint32_t ms);
    std::atomic<ClockListener *> listener { nullptr };
    std::atomic<uint32_t> now { 0 };
    std::atomic<uint64_t> nowReads { 0 };
    std::atomic<uint64_t> cycles { 0 };
    std::mutex queueMutex;
    std::deque<uint64_t> queuedCycles;
};

// Shows frames to nobody: keeps the last one and counts them. The frame count is the headless
// notion of time for key scripts. Its display modes are set by tests: 8-bit palette indices,
// `sixteenBitLayout` at 16 bits (5-6-5 unless a test asks for 5-5-5 or something odder), 8-8-8
// at 24 and 32 bits; other depths are refused.
class HeadlessPresenter final : public Presenter {
public:
    void Present(const FrameView &frame) override;
    bool LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout) override;
    bool WriteScreenshot(const std::string &path, std::string &error) override;
    // A held frame counts as a frame shown (the same picture again) and is reported like one.
    void Hold() override;

    uint64_t FrameCount() const { return frames.load(); }
    // True when the newest frame counted was a held one (the game waits after its match).
    bool Holding() const { return holding.load(); }
    // FNV-1a of the newest frame's pixels (tightly packed rows); kFnvOffset before any frame.
    uint64_t LastFrameHash() const;
    // A copy of the last presented frame (tightly packed rows) with its geometry and masks.
    struct Frame {
        std::vector<uint8_t> pixels;
        int width = 0;
        int height = 0;
        uint32_t redMask = 0, greenMask = 0, blueMask = 0;
        uint32_t bitsPerPixel = 16;
        // The pixel at (x, y) as a little-endian value of `bitsPerPixel` bits; 0 outside.
        uint32_t PixelAt(int x, int y) const;
        FrameView View() const;
    };
    Frame LastFrame() const;
    // Calls `reader` with a view of the last presented frame (none before the first), under the
    // presenter's lock: a look without a copy.
    void ReadLastFrame(const std::function<void(const FrameView &)> &reader) const;

    // Called on the presenting thread after each frame, shown or held, with the number of frames
    // so far; set before the game starts.
    std::function<void(uint64_t frameCount)> afterPresent;

    // The layout of 16-bit modes; set before the display is set up.
    PixelLayout sixteenBitLayout = kLayout565;

private:
    mutable std::mutex mutex;
    Frame last;
    std::atomic<uint64_t> frames { 0 };
    std::atomic<bool> holding { false };
};

// The keyboard facility: its devices read the key script at the presenter's current frame, with
// keys set directly by tests laid over it.
class HeadlessKeyboard final : public KeyboardDriver {
public:
    explicit HeadlessKeyboard(const HeadlessPresenter &presenter);
    std::unique_ptr<KeyboardSource> CreateDevice() override;

    // Sets or clears one key regardless of the script.
    void SetKey(uint8_t code, bool down);

    KeyScript script;
    // Test switches: no device at all, or a device that refuses to be acquired or read.
    std::atomic<bool> failCreate { false };
    std::atomic<bool> failAcquire { false };
    std::atomic<bool> failRead { false };
    std::atomic<int> devicesCreated { 0 };

    void ReadInto(KeyStates &states) const;

private:
    const HeadlessPresenter &presenter;
    mutable std::mutex mutex;
    KeyStates overrides {};
    KeyStates forcedUp {};
};

// Records what the program asked of the system, so tests can check it.
class HeadlessSystem final : public System {
public:
    void ShowError(std::string_view caption, std::string_view text) override;
    bool CpuHasTimeStampCounter() override { return hasTimeStampCounter; }
    bool GetScreenSaverActive(bool &active) override;
    void SetScreenSaverActive(bool active) override;
    int ShowCursor(bool show) override;
    void RaiseThreadPriority() override;

    std::vector<std::string> Calls() const;

    bool hasTimeStampCounter = true;
    bool screenSaverQueryFails = false;
    bool screenSaverActive = false;
    int cursorCount = 0;

private:
    void Record(std::string call);
    mutable std::mutex mutex;
    std::vector<std::string> calls;
};

class HeadlessAudioDevice;

class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform();
    ~HeadlessPlatform() override;
    bool CreateWindow(const char *title, const char *className, std::string &error) override;
    Window &GetWindow() override { return window; }
    KeyboardDriver &Keyboard() override { return keyboard; }
    Clock &GetClock() override { return clock; }
    System &GetSystem() override { return system; }
    Presenter &GetPresenter() override { return presenter; }
    AudioDevice &Audio() override;
    const char *Name() const override { return "headless"; }

    HeadlessWindow window;
    HeadlessClock clock;
    HeadlessPresenter presenter;
    HeadlessKeyboard keyboard;
    HeadlessSystem system;
    std::unique_ptr<HeadlessAudioDevice> audio;
    bool failCreateWindow = false;
    std::string windowTitle;
    std::string windowClass;
};

} // namespace tarn
