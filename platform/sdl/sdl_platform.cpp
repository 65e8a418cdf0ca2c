// sdl_platform.cpp -- window, events, keyboard, gamepads, presentation and clock over SDL2
#include "platform/sdl/sdl_platform.h"

#include "formats/bmp_writer.h"
#include "platform/sdl/key_snapshot.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/sdl/sdl_keys.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace tarn {

namespace {

constexpr int kLogicalWidth = 320;
// The picture was made for a 4:3 screen: 200 rows fill the height of 240 square pixels.
constexpr int kAspectHeight = 240;
constexpr int kStickThreshold = 16000;
// A window's picture, unless the settings choose another size: three times 320 x 240.
constexpr int kWindowScale = 3;
// Where to go when there is nothing to show the game on.
constexpr const char *kNoScreenHint = "; to watch the game without a screen try --headless --demo";

struct SdlDeleter {
    void operator()(SDL_Window *w) const { SDL_DestroyWindow(w); }
    void operator()(SDL_Renderer *r) const { SDL_DestroyRenderer(r); }
    void operator()(SDL_Texture *t) const { SDL_DestroyTexture(t); }
    void operator()(SDL_GameController *c) const { SDL_GameControllerClose(c); }
};
template <typename T> using SdlPtr = std::unique_ptr<T, SdlDeleter>;

class SdlKeyboardSource final : public KeyboardSource {
public:
    explicit SdlKeyboardSource(KeySnapshot &snapshot)
        : snapshot(snapshot)
    {
    }
    bool Acquire() override { return true; }
    bool ReadState(KeyStates &states) override
    {
        snapshot.Read(states);
        return true;
    }
    void Unacquire() override { }

private:
    KeySnapshot &snapshot;
};

class SdlKeyboardDriver final : public KeyboardDriver {
public:
    explicit SdlKeyboardDriver(KeySnapshot &snapshot)
        : snapshot(snapshot)
    {
    }
    std::unique_ptr<KeyboardSource> CreateDevice() override { return std::make_unique<SdlKeyboardSource>(snapshot); }

private:
    KeySnapshot &snapshot;
};

class SdlClock final : public Clock {
public:
    uint32_t NowMs() override { return SDL_GetTicks(); }
    uint64_t CycleCounter() override
    {
#if defined(__x86_64__) || defined(__i386__)
        return __rdtsc();
#else
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
#endif
    }
    void SleepMs(uint32_t ms) override { SDL_Delay(ms); }
};

class SdlSystem final : public System {
public:
    void ShowError(std::string_view caption, std::string_view text) override
    {
        const std::string c(caption), t(text);
        std::fprintf(stderr, "%s: %s\n", c.c_str(), t.c_str());
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, c.c_str(), t.c_str(), nullptr);
    }
    bool CpuHasTimeStampCounter() override
    {
#if defined(__x86_64__) || defined(__i386__)
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx))
            return false;
        return (edx & (1u << 4)) != 0;
#else
        return true;
#endif
    }
    bool GetScreenSaverActive(bool &active) override
    {
        active = SDL_IsScreenSaverEnabled() == SDL_TRUE;
        return true;
    }
    void SetScreenSaverActive(bool active) override
    {
        if (active)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }
    // SDL shows or hides the cursor outright; the display count is kept here.
    int ShowCursor(bool show) override
    {
        cursorCount += show ? 1 : -1;
        SDL_ShowCursor(cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
        return cursorCount;
    }
    void RaiseThreadPriority() override { SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH); }

private:
    int cursorCount = 0;
};

enum WakeCode : Sint32 { kWakeMessage = 1, kWakeFrame = 2, kWakeRedraw = 3 };

// How long a level bar stays on screen.
constexpr Uint32 kLevelShownMs = 1000;

class SdlPlatform;

// Frames go from the game thread to the main thread through a one-slot mailbox: a newer frame
// replaces one that was not shown yet, and the game thread never waits for the screen. The
// screen shows 16-bit modes only, in 5-6-5 (the streaming texture's layout).
class SdlPresenter final : public Presenter {
public:
    SdlPresenter(SdlPlatform &platform, Uint32 wakeEvent)
        : platform(platform)
        , wakeEvent(wakeEvent)
    {
    }
    void ShowLevel(int level, int maximum) override;
    void Present(const FrameView &frame) override
    {
        if (frame.bitsPerPixel != 16)
            return;
        bool wake = false;
        {
            std::lock_guard lock(mutex);
            const size_t rowBytes = static_cast<size_t>(frame.width) * 2;
            pending.resize(rowBytes * static_cast<size_t>(frame.height));
            for (int y = 0; y < frame.height; ++y)
                std::memcpy(
                    pending.data() + rowBytes * y, frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y, rowBytes);
            pendingView = frame;
            pendingView.pixels = nullptr;
            pendingView.pitch = static_cast<int>(rowBytes);
            wake = !hasPending;
            hasPending = true;
        }
        if (wake) {
            SDL_Event event {};
            event.type = wakeEvent;
            event.user.code = kWakeFrame;
            SDL_PushEvent(&event);
        }
    }
    bool LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout) override
    {
        if (bitsPerPixel != 16)
            return false;
        layout = kLayout565;
        return true;
    }
    // The newest frame: the one waiting in the mailbox, else the one on screen.
    bool WriteScreenshot(const std::string &path, std::string &error) override
    {
        std::lock_guard lock(mutex);
        FrameView view = hasPending ? pendingView : shownView;
        view.pixels = hasPending ? pending.data() : shown.data();
        if (view.width <= 0 || (hasPending ? pending : shown).empty()) {
            error = "cannot write '" + path + "': no frame was shown";
            return false;
        }
        return WriteBmp(path, view, error);
    }
    // Main thread: swaps the waiting frame in as the shown one; false when there was none.
    // The view stays valid until the next Take on this thread.
    bool Take(FrameView &view)
    {
        std::lock_guard lock(mutex);
        if (!hasPending)
            return false;
        shown.swap(pending);
        shownView = pendingView;
        view = shownView;
        view.pixels = shown.data();
        hasPending = false;
        return true;
    }

private:
    SdlPlatform &platform;
    Uint32 wakeEvent;
    std::mutex mutex;
    std::vector<uint8_t> pending;
    FrameView pendingView;
    bool hasPending = false;
    // Written only under the mutex; the main thread reads it between Takes.
    std::vector<uint8_t> shown;
    FrameView shownView;
};

class SdlWindow final : public Window {
public:
    explicit SdlWindow(SdlPlatform &platform)
        : platform(platform)
    {
    }
    WindowMessage WaitMessage() override;
    void PostMessage(const WindowMessage &message) override;
    void CursorPosition(int &x, int &y) override { SDL_GetMouseState(&x, &y); }
    bool SetFullscreen(bool fullscreen) override;
    // Any thread: the main thread's wait for an event ends.
    void Wake();

    Uint32 wakeEvent = 0;

private:
    void Serve(const SDL_Event &event);
    bool Translate(const SDL_Event &event, WindowMessage &message);
    SdlPlatform &platform;
    std::mutex mutex;
    std::deque<WindowMessage> posted;
};

class SdlPlatform final : public Platform {
public:
    explicit SdlPlatform(const PlatformOptions &options)
        : options(options)
        , window(*this)
        , keyboard(snapshot)
    {
    }
    ~SdlPlatform() override
    {
        audio.reset();
        pads[0].reset();
        pads[1].reset();
        texture.reset();
        renderer.reset();
        sdlWindow.reset();
        if (initialised)
            SDL_Quit();
    }

    bool CreateWindow(const char *title, const char *className, std::string &error) override;
    Window &GetWindow() override { return window; }
    KeyboardDriver &Keyboard() override { return keyboard; }
    Clock &GetClock() override { return clock; }
    System &GetSystem() override { return system; }
    Presenter &GetPresenter() override { return *presenter; }
    AudioDevice &Audio() override { return *audio; }
    const char *Name() const override { return "sdl"; }
    void SetPadCodes(int slot, const PadCodes &codes) override;
    void SetPictureScale(int scale) override;
    // Main thread: the pads' new keys and the picture's new scale asked for since the last event,
    // put to use.
    void TakeRequests();

    void ShowPendingFrame();
    void Redraw();
    bool SetFullscreen(bool fullscreen);
    void ShowLevel(int level, int maximum);
    void HandleKey(const SDL_KeyboardEvent &key);
    void HandlePadAdded(int joystickIndex);
    void HandlePadRemoved(SDL_JoystickID id);
    void HandlePadButton(const SDL_ControllerButtonEvent &button);
    void HandlePadAxis(const SDL_ControllerAxisEvent &axis);

private:
    int PadSlot(SDL_JoystickID id) const;
    uint8_t PadButtonCode(int slot, SDL_GameControllerButton button) const;
    void DrawLevel(const SDL_Rect &picture);
    void UpdatePadDirections(int slot);
    void SizeWindowToScale();

    PlatformOptions options;
    bool initialised = false;
    SdlWindow window;
    KeySnapshot snapshot;
    SdlKeyboardDriver keyboard;
    SdlClock clock;
    SdlSystem system;
    std::unique_ptr<SdlPresenter> presenter;
    std::unique_ptr<AudioDevice> audio = MakeSdlAudioDevice();
    SdlPtr<SDL_Window> sdlWindow;
    SdlPtr<SDL_Renderer> renderer;
    SdlPtr<SDL_Texture> texture;
    Uint32 textureFormat = 0;
    int textureWidth = 0, textureHeight = 0;
    SdlPtr<SDL_GameController> pads[2];
    SDL_JoystickID padIds[2] = { -1, -1 };
    // d-pad and stick of each pad, each as up/left/right/down
    bool padDpad[2][4] = {};
    bool padStick[2][4] = {};
    // New keys for the pads and a new scale from another thread, taken up by the main thread,
    // which alone reads `options`.
    std::mutex requestsLock;
    PadCodes newPadCodes[2] = {};
    bool padCodesChanged[2] = {};
    int newScale = -1; // -1: none asked for
    // The level bar: what it shows and until when (SDL ticks).
    int level = 0, levelMaximum = 0;
    Uint32 levelUntil = 0;
};

bool SdlPlatform::CreateWindow(const char *title, const char *className, std::string &error)
{
    SDL_SetHint(SDL_HINT_APP_NAME, className);
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", className, 1);
    // The shell turns the screen saver off and back on itself.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_TIMER) != 0) {
        error = std::string("no video device could be opened (SDL: ") + SDL_GetError() + ")" + kNoScreenHint;
        return false;
    }
    initialised = true;
    // SDL falls back on drivers that show nothing; a game nobody can see is no use to anyone.
    const char *driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        error = std::string("no real display (SDL's '") + driver + "' video driver)" + kNoScreenHint;
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE;
    const int windowScale = options.scale > 0 ? options.scale : kWindowScale;
    SDL_Rect place { static_cast<int>(SDL_WINDOWPOS_CENTERED), static_cast<int>(SDL_WINDOWPOS_CENTERED),
        kLogicalWidth * windowScale, kAspectHeight * windowScale };
    if (!options.windowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Made at the desktop's size from the start: without a window manager (a bare X
        // server) the window is never resized to full screen, while SDL reports the desktop
        // size to the renderer and the picture would be cut off.
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(0, &bounds) == 0)
            place = bounds;
    }
    sdlWindow.reset(SDL_CreateWindow(title, place.x, place.y, place.w, place.h, flags));
    if (sdlWindow)
        renderer.reset(SDL_CreateRenderer(sdlWindow.get(), -1, 0));
    if (!renderer) {
        error = std::string("the game window could not be opened (SDL: ") + SDL_GetError() + ")" + kNoScreenHint;
        return false;
    }
    window.wakeEvent = SDL_RegisterEvents(1);
    presenter = std::make_unique<SdlPresenter>(*this, window.wakeEvent);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    SDL_RenderPresent(renderer.get());
    SDL_StartTextInput();
    return true;
}

void SdlPlatform::ShowPendingFrame()
{
    FrameView shown;
    if (!presenter->Take(shown))
        return;
    const Uint32 format = shown.greenMask == 0x03E0 ? SDL_PIXELFORMAT_RGB555 : SDL_PIXELFORMAT_RGB565;
    if (!texture || format != textureFormat || shown.width != textureWidth || shown.height != textureHeight) {
        texture.reset(
            SDL_CreateTexture(renderer.get(), format, SDL_TEXTUREACCESS_STREAMING, shown.width, shown.height));
        textureFormat = format;
        textureWidth = shown.width;
        textureHeight = shown.height;
    }
    if (texture)
        SDL_UpdateTexture(texture.get(), nullptr, shown.pixels, shown.pitch);
    Redraw();
}

// The largest whole multiple of 320 x 240 that fits (or the chosen one, when it fits), centred on
// black; below that size the picture is shrunk to fit with its shape kept.
void SdlPlatform::Redraw()
{
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer.get(), &outW, &outH);
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer.get());
    if (texture && outW > 0 && outH > 0) {
        int scale = std::min(outW / kLogicalWidth, outH / kAspectHeight);
        if (options.scale > 0 && options.scale < scale)
            scale = options.scale;
        SDL_Rect dest;
        if (scale >= 1) {
            dest.w = kLogicalWidth * scale;
            dest.h = kAspectHeight * scale;
        } else if (outW * kAspectHeight <= outH * kLogicalWidth) {
            dest.w = outW;
            dest.h = outW * kAspectHeight / kLogicalWidth;
        } else {
            dest.h = outH;
            dest.w = outH * kLogicalWidth / kAspectHeight;
        }
        dest.x = (outW - dest.w) / 2;
        dest.y = (outH - dest.h) / 2;
        SDL_RenderCopy(renderer.get(), texture.get(), nullptr, &dest);
        if (!SDL_TICKS_PASSED(SDL_GetTicks(), levelUntil))
            DrawLevel(dest);
    }
    SDL_RenderPresent(renderer.get());
}

// A white frame in the picture's top left corner, filled in yellow up to the level.
void SdlPlatform::DrawLevel(const SDL_Rect &picture)
{
    if (levelMaximum <= 0)
        return;
    const SDL_Rect frame { picture.x + picture.w / 32, picture.y + picture.h / 24, picture.w / 4,
        std::max(4, picture.h / 30) };
    const SDL_Rect filled { frame.x + 1, frame.y + 1, (frame.w - 2) * level / levelMaximum, frame.h - 2 };
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_RenderFillRect(renderer.get(), &frame);
    SDL_SetRenderDrawColor(renderer.get(), 255, 220, 0, 255);
    SDL_RenderFillRect(renderer.get(), &filled);
    SDL_SetRenderDrawColor(renderer.get(), 255, 255, 255, 255);
    SDL_RenderDrawRect(renderer.get(), &frame);
}

Uint32 PushRedraw(Uint32 /*interval*/, void *wakeEvent)
{
    SDL_Event event {};
    event.type = static_cast<Uint32>(reinterpret_cast<uintptr_t>(wakeEvent));
    event.user.code = kWakeRedraw;
    SDL_PushEvent(&event);
    return 0;
}

// The bar goes again at the first redraw after its second, even when no frame comes (the wait
// after a knock-out shows none).
void SdlPlatform::ShowLevel(int newLevel, int maximum)
{
    level = std::clamp(newLevel, 0, maximum);
    levelMaximum = maximum;
    levelUntil = SDL_GetTicks() + kLevelShownMs;
    Redraw();
    SDL_AddTimer(kLevelShownMs + 20, PushRedraw, reinterpret_cast<void *>(static_cast<uintptr_t>(window.wakeEvent)));
}

// Back in a window, it gets the chosen size again (it was made at the desktop's size for full
// screen) and the middle of the screen.
bool SdlPlatform::SetFullscreen(bool fullscreen)
{
    if (!sdlWindow || SDL_SetWindowFullscreen(sdlWindow.get(), fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
        return false;
    if (!fullscreen)
        SizeWindowToScale();
    Redraw();
    return true;
}

// A window is the chosen multiple of 320 x 240 (or the default one), in the middle of the screen.
void SdlPlatform::SizeWindowToScale()
{
    const int windowScale = options.scale > 0 ? options.scale : kWindowScale;
    SDL_SetWindowSize(sdlWindow.get(), kLogicalWidth * windowScale, kAspectHeight * windowScale);
    SDL_SetWindowPosition(sdlWindow.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void SdlPlatform::HandleKey(const SDL_KeyboardEvent &key)
{
    snapshot.SetKeyboard(ScanCodeFromSdl(key.keysym.scancode), key.state == SDL_PRESSED);
}

// A and B play the pad's fighter's attack keys, whatever they are; Start is Escape.
uint8_t SdlPlatform::PadButtonCode(int slot, SDL_GameControllerButton button) const
{
    if (button == SDL_CONTROLLER_BUTTON_A)
        return options.pads[slot].a;
    if (button == SDL_CONTROLLER_BUTTON_B)
        return options.pads[slot].b;
    return ScanCodeFromPadButton(slot, button);
}

int SdlPlatform::PadSlot(SDL_JoystickID id) const
{
    for (int slot = 0; slot < 2; ++slot)
        if (pads[slot] && padIds[slot] == id)
            return slot;
    return -1;
}

void SdlPlatform::HandlePadAdded(int joystickIndex)
{
    for (int slot = 0; slot < 2; ++slot) {
        if (pads[slot])
            continue;
        pads[slot].reset(SDL_GameControllerOpen(joystickIndex));
        if (pads[slot])
            padIds[slot] = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pads[slot].get()));
        return;
    }
}

void SdlPlatform::HandlePadRemoved(SDL_JoystickID id)
{
    const int slot = PadSlot(id);
    if (slot < 0)
        return;
    pads[slot].reset();
    padIds[slot] = -1;
    for (int i = 0; i < 4; ++i)
        padDpad[slot][i] = padStick[slot][i] = false;
    UpdatePadDirections(slot);
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
        snapshot.SetPad(PadButtonCode(slot, static_cast<SDL_GameControllerButton>(b)), false);
}

void SdlPlatform::SetPadCodes(int slot, const PadCodes &codes)
{
    if (slot < 0 || slot > 1)
        return;
    {
        std::lock_guard lock(requestsLock);
        newPadCodes[slot] = codes;
        padCodesChanged[slot] = true;
    }
    window.Wake();
}

void SdlPlatform::SetPictureScale(int scale)
{
    {
        std::lock_guard lock(requestsLock);
        newScale = std::max(scale, 0);
    }
    window.Wake();
}

// A pad's old keys are let go, so that a button held across the change leaves no key down forever;
// a direction still held presses its new key at once, a button its new key when next pressed.
void SdlPlatform::TakeRequests()
{
    std::lock_guard lock(requestsLock);
    for (int slot = 0; slot < 2; ++slot) {
        if (!padCodesChanged[slot])
            continue;
        padCodesChanged[slot] = false;
        const PadCodes &old = options.pads[slot];
        for (uint8_t code : { old.up, old.left, old.right, old.down, old.a, old.b })
            snapshot.SetPad(code, false);
        options.pads[slot] = newPadCodes[slot];
        UpdatePadDirections(slot);
    }
    if (newScale < 0)
        return;
    options.scale = newScale;
    newScale = -1;
    if (sdlWindow && !(SDL_GetWindowFlags(sdlWindow.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP))
        SizeWindowToScale();
    Redraw();
}

void SdlPlatform::UpdatePadDirections(int slot)
{
    const PadCodes &codes = options.pads[slot];
    const uint8_t order[4] = { codes.up, codes.left, codes.right, codes.down };
    for (int i = 0; i < 4; ++i)
        snapshot.SetPad(order[i], padDpad[slot][i] || padStick[slot][i]);
}

void SdlPlatform::HandlePadButton(const SDL_ControllerButtonEvent &button)
{
    const int slot = PadSlot(button.which);
    if (slot < 0)
        return;
    const bool down = button.state == SDL_PRESSED;
    int direction = -1;
    switch (button.button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        direction = 0;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        direction = 1;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        direction = 2;
        break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        direction = 3;
        break;
    default:
        break;
    }
    if (direction >= 0) {
        padDpad[slot][direction] = down;
        UpdatePadDirections(slot);
        return;
    }
    // The shoulder buttons are the volume keys.
    if (button.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER || button.button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER) {
        if (down)
            window.PostMessage(
                { Msg::KeyDown, button.button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER ? kVkSubtract : kVkAdd, 0 });
        return;
    }
    snapshot.SetPad(PadButtonCode(slot, static_cast<SDL_GameControllerButton>(button.button)), down);
}

void SdlPlatform::HandlePadAxis(const SDL_ControllerAxisEvent &axis)
{
    const int slot = PadSlot(axis.which);
    if (slot < 0)
        return;
    if (axis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        padStick[slot][1] = axis.value < -kStickThreshold;
        padStick[slot][2] = axis.value > kStickThreshold;
    } else if (axis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        padStick[slot][0] = axis.value < -kStickThreshold;
        padStick[slot][3] = axis.value > kStickThreshold;
    } else {
        return;
    }
    UpdatePadDirections(slot);
}

uint32_t MouseKeyState()
{
    int x = 0, y = 0;
    const Uint32 buttons = SDL_GetMouseState(&x, &y);
    const SDL_Keymod mods = SDL_GetModState();
    uint32_t state = 0;
    if (buttons & SDL_BUTTON_LMASK)
        state |= kMkLButton;
    if (buttons & SDL_BUTTON_RMASK)
        state |= kMkRButton;
    if (buttons & SDL_BUTTON_MMASK)
        state |= kMkMButton;
    if (mods & KMOD_SHIFT)
        state |= kMkShift;
    if (mods & KMOD_CTRL)
        state |= kMkControl;
    return state;
}

// A key as the message the window procedure gets: Alt combinations and F10 are system keys, as on
// the desktop the game came from, and of the other keys only presses with a virtual key count.
bool TranslateKey(const SDL_KeyboardEvent &key, WindowMessage &message)
{
    const bool down = key.type == SDL_KEYDOWN;
    const SDL_Keycode code = key.keysym.sym;
    const bool systemKey = (key.keysym.mod & KMOD_ALT) || code == SDLK_F10 || code == SDLK_LALT || code == SDLK_RALT;
    const uint32_t lParam = 1u | (static_cast<uint32_t>(ScanCodeFromSdl(key.keysym.scancode)) << 16);
    if (systemKey) {
        message = { down ? Msg::SysKeyDown : Msg::SysKeyUp, VirtualKeyFromSdl(code), lParam };
        return true;
    }
    const uint32_t virtualKey = VirtualKeyFromSdl(code);
    if (!down || virtualKey == 0)
        return false;
    message = { Msg::KeyDown, virtualKey, lParam };
    return true;
}

// A press or release of the left, right or middle button as its message; false for other buttons.
bool TranslateMouseButton(const SDL_MouseButtonEvent &button, WindowMessage &message)
{
    Msg base;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        base = Msg::LButtonDown;
        break;
    case SDL_BUTTON_RIGHT:
        base = Msg::RButtonDown;
        break;
    case SDL_BUTTON_MIDDLE:
        base = Msg::MButtonDown;
        break;
    default:
        return false;
    }
    // The second press of a double-click arrives as the double-click message.
    uint32_t kind = 1;
    if (button.type == SDL_MOUSEBUTTONDOWN)
        kind = (button.clicks % 2 == 0) ? 2 : 0;
    message = { static_cast<Msg>(static_cast<uint32_t>(base) + kind), MouseKeyState(),
        MakeMouseLParam(button.x, button.y) };
    return true;
}

// What the platform does itself with an event, before any message is made of it: redraws, the
// key snapshot, the pads, the frames handed over and the characters typed.
void SdlWindow::Serve(const SDL_Event &event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || event.window.event == SDL_WINDOWEVENT_EXPOSED)
            platform.Redraw();
        else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
            SDL_ResetKeyboard();
        return;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        platform.HandleKey(event.key);
        return;
    case SDL_TEXTINPUT:
        for (const char *c = event.text.text; *c; ++c)
            PostMessage({ Msg::Char, static_cast<uint8_t>(*c), 0 });
        return;
    case SDL_CONTROLLERDEVICEADDED:
        platform.HandlePadAdded(event.cdevice.which);
        return;
    case SDL_CONTROLLERDEVICEREMOVED:
        platform.HandlePadRemoved(event.cdevice.which);
        return;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        platform.HandlePadButton(event.cbutton);
        return;
    case SDL_CONTROLLERAXISMOTION:
        platform.HandlePadAxis(event.caxis);
        return;
    default:
        if (event.type == wakeEvent && event.user.code == kWakeFrame)
            platform.ShowPendingFrame();
        else if (event.type == wakeEvent && event.user.code == kWakeRedraw)
            platform.Redraw();
        return;
    }
}

// The SDL event as a window message; false for events that make none.
bool SdlWindow::Translate(const SDL_Event &event, WindowMessage &message)
{
    switch (event.type) {
    case SDL_QUIT:
        message = { Msg::Close, 0, 0 };
        return true;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return TranslateKey(event.key, message);
    case SDL_MOUSEMOTION:
        message = { Msg::MouseMove, MouseKeyState(), MakeMouseLParam(event.motion.x, event.motion.y) };
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return TranslateMouseButton(event.button, message);
    default:
        return false;
    }
}

WindowMessage SdlWindow::WaitMessage()
{
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (!posted.empty()) {
                const WindowMessage message = posted.front();
                posted.pop_front();
                return message;
            }
        }
        SDL_Event event;
        if (!SDL_WaitEvent(&event))
            continue;
        platform.TakeRequests();
        Serve(event);
        WindowMessage message;
        if (Translate(event, message))
            return message;
    }
}

bool SdlWindow::SetFullscreen(bool fullscreen) { return platform.SetFullscreen(fullscreen); }

void SdlPresenter::ShowLevel(int level, int maximum) { platform.ShowLevel(level, maximum); }

void SdlWindow::PostMessage(const WindowMessage &message)
{
    {
        std::lock_guard lock(mutex);
        posted.push_back(message);
    }
    Wake();
}

void SdlWindow::Wake()
{
    SDL_Event event {};
    event.type = wakeEvent;
    event.user.code = kWakeMessage;
    SDL_PushEvent(&event);
}

} // namespace

std::unique_ptr<Platform> MakeSdlPlatform(const PlatformOptions &options)
{
    return std::make_unique<SdlPlatform>(options);
}

} // namespace tarn
