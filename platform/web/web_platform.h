// web_platform.h -- the browser backend: the picture for a canvas, keys and pads from the page,
// sound pulled by Web Audio, the browser's clock
#pragma once

#include "platform/platform.h"
#include "platform/web/web_audio.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace tarn {

// Messages posted by the game thread, taken by the shell's loop on the program's main thread
// (a worker of the page: the page's own thread never blocks).
class WebWindow final : public Window {
public:
    WindowMessage WaitMessage() override;
    void PostMessage(const WindowMessage &message) override;
    void CursorPosition(int &x, int &y) override;

private:
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<WindowMessage> queue;
};

// Milliseconds and sleeps of the browser's monotonic clock.
class WebClock final : public Clock {
public:
    WebClock();
    uint32_t NowMs() override;
    uint64_t CycleCounter() override;
    void SleepMs(uint32_t ms) override;

private:
    double startMs = 0;
};

// Hands frames to the page: the game thread copies each frame's 16-bit pixels into a spare
// buffer and swaps it in as the newest; the page takes the newest at its next animation frame and
// only then turns it into RGBA. A run in virtual time presents far more frames than the page
// shows, so the game thread pays a copy per frame and the page the conversion of the frames it
// shows. Three buffers, so neither side ever waits for the other beyond a swap.
class WebPresenter final : public Presenter {
public:
    // The newest presenter made is the one the page shows.
    WebPresenter();
    ~WebPresenter() override;

    void Present(const FrameView &frame) override;
    bool LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout) override;
    bool WriteScreenshot(const std::string &path, std::string &error) override;

    // Page thread: the newest frame as RGBA if it is newer than the last one taken, else null.
    const uint32_t *TakeFrame(int &width, int &height);

private:
    struct Pixels16 {
        std::vector<uint16_t> pixels;
        int width = 0;
        int height = 0;
        uint32_t masks[3] = {}; // red, green, blue
    };
    Pixels16 spare, newest, taken;
    std::mutex mutex;
    uint64_t presented = 0; // under mutex
    uint64_t takenCount = 0; // page thread only
    // Page thread: the RGBA word of every 16-bit pixel under the masks of `rgbaMasks`.
    std::vector<uint32_t> rgbaOf;
    uint32_t rgbaMasks[3] = {};
    std::vector<uint32_t> shown;
};

// Key states set by the page's key and pad events, read as one snapshot.
class WebKeyboard final : public KeyboardDriver {
public:
    std::unique_ptr<KeyboardSource> CreateDevice() override;

    // Page thread: a key by its KeyboardEvent.code; false when the game has no use for it.
    bool SetKey(std::string_view code, bool down);
    // Page thread: every key up (the page lost the focus and will not see the key-ups).
    void ReleaseKeys();
    // Page thread: the buttons pad `pad` holds now (PadBits).
    void SetPad(int pad, uint32_t bits);
    // Any thread: the keys pad `pad` (and the touch controls, which play as pad 0) presses.
    void SetPadCodes(int pad, const PadCodes &codes);
    void ReadInto(KeyStates &states) const;

private:
    mutable std::array<std::atomic<uint8_t>, 256> keys {}; // bit 7 held, bit 0 pressed since the last read
    std::array<std::atomic<uint32_t>, 2> pads {};
    // Each pad's six key codes packed in one word, so that a change is seen whole.
    std::array<std::atomic<uint64_t>, 2> padCodes { PackPadCodes(PlatformOptions {}.pads[0]),
        PackPadCodes(PlatformOptions {}.pads[1]) };

    static uint64_t PackPadCodes(const PadCodes &codes);
    static PadCodes UnpackPadCodes(uint64_t packed);
};

class WebSystem final : public System {
public:
    void ShowError(std::string_view caption, std::string_view text) override;
    bool CpuHasTimeStampCounter() override { return true; }
    bool GetScreenSaverActive(bool &) override { return false; }
    void SetScreenSaverActive(bool) override { }
    int ShowCursor(bool show) override;
    void RaiseThreadPriority() override { }

private:
    std::atomic<int> cursorCount { 0 };
};

class WebPlatform final : public Platform {
public:
    WebPlatform();
    ~WebPlatform() override;
    bool CreateWindow(const char *title, const char *className, std::string &error) override;
    Window &GetWindow() override { return window; }
    KeyboardDriver &Keyboard() override { return keyboard; }
    Clock &GetClock() override { return clock; }
    System &GetSystem() override { return system; }
    Presenter &GetPresenter() override { return presenter; }
    AudioDevice &Audio() override { return audio; }
    const char *Name() const override { return "web"; }
    void SetPadCodes(int slot, const PadCodes &codes) override { keyboard.SetPadCodes(slot, codes); }

    WebWindow window;
    WebClock clock;
    WebPresenter presenter;
    WebKeyboard keyboard;
    WebSystem system;
    WebAudioDevice audio;
};

// The page talks to the one platform of the running program (web_exports.cpp); the program makes
// it at start-up.
std::unique_ptr<Platform> MakeWebPlatform(const PlatformOptions &options);
WebPlatform *CurrentWebPlatform();
// The presenter whose frames the page shows.
WebPresenter *CurrentPageScreen();

} // namespace tarn
