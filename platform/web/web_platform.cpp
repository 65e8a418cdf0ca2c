// web_platform.cpp -- the browser backend's window queue, clock, presenter, keyboard and system
#include "platform/web/web_platform.h"

#include "platform/web/web_keys.h"

#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace tarn {

WindowMessage WebWindow::WaitMessage()
{
    std::unique_lock lock(mutex);
    // The predicate form rechecks the queue after every wakeup, so a spurious wakeup cannot pop
    // from an empty deque; messages come out in the order they were posted.
    ready.wait(lock, [this] { return !queue.empty(); });
    const WindowMessage message = queue.front();
    queue.pop_front();
    return message;
}

void WebWindow::PostMessage(const WindowMessage &message)
{
    {
        std::lock_guard lock(mutex);
        queue.push_back(message);
    }
    // Notifies after the lock is released, so the woken waiter does not block again on a mutex
    // still held; one waiter is enough because only the main thread takes messages.
    ready.notify_one();
}

// Always reports the origin (0, 0).
void WebWindow::CursorPosition(int &x, int &y)
{
    x = 0;
    y = 0;
}

WebClock::WebClock()
    : startMs(emscripten_get_now())
{
}

// Milliseconds since construction, truncated; going through uint64_t first makes the narrowing to
// uint32_t wrap after 2^32 ms instead of converting an out-of-range double straight to 32 bits.
uint32_t WebClock::NowMs() { return static_cast<uint32_t>(static_cast<uint64_t>(emscripten_get_now() - startMs)); }

// The browser gives no cycle counter; microseconds serve the relative measurements.
uint64_t WebClock::CycleCounter() { return static_cast<uint64_t>((emscripten_get_now() - startMs) * 1000.0); }

// The game's threads are workers, which may block.
void WebClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

// A channel of `value` under `mask`, scaled to 0..255.
uint32_t Channel(uint32_t value, uint32_t mask)
{
    // A zero mask means the channel is absent; returning early also keeps __builtin_ctz away from
    // zero and the division away from a zero max.
    if (mask == 0)
        return 0;
    const uint32_t shift = static_cast<uint32_t>(__builtin_ctz(mask));
    const uint32_t max = mask >> shift;
    // Example with green mask 0x07E0: shift 5, max 63; a field of 32 gives 32 * 255 / 63 = 129,
    // and a full field of 63 gives 255.
    return ((value & mask) >> shift) * 255u / max;
}

} // namespace

namespace {

// The page's callbacks find the platform and the screen here: there is one program, hence one
// platform and one screen, per page.
std::atomic<WebPlatform *> currentPlatform { nullptr };
std::atomic<WebPresenter *> currentScreen { nullptr };

} // namespace

WebPresenter::WebPresenter() { currentScreen.store(this); }

WebPresenter::~WebPresenter()
{
    WebPresenter *self = this;
    // Clears the slot only if it still names this presenter, so destroying an older presenter
    // never unregisters a newer one.
    currentScreen.compare_exchange_strong(self, nullptr);
}

WebPresenter *CurrentPageScreen() { return currentScreen.load(); }

void WebPresenter::Present(const FrameView &frame)
{
    // The game draws 16-bit pixels; other depths are refused by LayoutForDepth.
    if (frame.bitsPerPixel != 16 || frame.width <= 0 || frame.height <= 0)
        return;
    const size_t count = static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height);
    // Resizes only when the frame size changes, so frames of a steady size reuse one allocation.
    if (spare.pixels.size() != count)
        spare.pixels.resize(count);
    spare.width = frame.width;
    spare.height = frame.height;
    spare.masks[0] = frame.redMask;
    spare.masks[1] = frame.greenMask;
    spare.masks[2] = frame.blueMask;
    // Two bytes per 16-bit pixel; the source advances by `pitch` per row, which may exceed this,
    // while `spare` is packed tightly at `width` pixels per row.
    const size_t rowBytes = static_cast<size_t>(frame.width) * 2;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(spare.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(frame.width),
            frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y, rowBytes);
    // The copy ran without the lock; only the swap is locked. The filled buffer becomes `newest`,
    // and the old `newest`, taken or not, becomes the next spare to overwrite.
    std::lock_guard lock(mutex);
    std::swap(spare, newest);
    // The count lets TakeFrame tell whether `newest` has changed since its last take.
    ++presented;
}

bool WebPresenter::LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout)
{
    if (bitsPerPixel != 16)
        return false;
    // Sixteen bits is the only depth accepted, and it always gets the 565 layout.
    layout = kLayout565;
    return true;
}

bool WebPresenter::WriteScreenshot(const std::string &path, std::string &error)
{
    // Always fails, naming the path in the error.
    error = "cannot write '" + path + "': the page keeps no files; use the browser's own screenshot";
    return false;
}

const uint32_t *WebPresenter::TakeFrame(int &width, int &height)
{
    {
        std::lock_guard lock(mutex);
        // Equal counts mean no Present since the last take: null tells the caller to keep showing
        // its last picture.
        if (presented == takenCount)
            return nullptr;
        takenCount = presented;
        // After this swap the old `taken` sits in `newest`, and the next Present swaps it out to
        // become `spare`, so the three buffers rotate without copying.
        std::swap(newest, taken);
    }
    // The table is made once per pixel layout (the game keeps one), and then each pixel is a load.
    if (rgbaOf.empty() || !std::equal(std::begin(rgbaMasks), std::end(rgbaMasks), std::begin(taken.masks))) {
        std::copy(std::begin(taken.masks), std::end(taken.masks), std::begin(rgbaMasks));
        rgbaOf.resize(65536);
        for (uint32_t value = 0; value < 65536; ++value)
            // ImageData bytes are R, G, B, A in memory: a little-endian word of A B G R.
            rgbaOf[value] = Channel(value, rgbaMasks[0]) | (Channel(value, rgbaMasks[1]) << 8)
                | (Channel(value, rgbaMasks[2]) << 16) | 0xFF000000u;
    }
    // The returned pointer stays valid only until the next TakeFrame converts into the same
    // buffer. Example with masks 0xF800, 0x07E0, 0x001F: pixel 0xF800 becomes 0xFF0000FF.
    shown.resize(taken.pixels.size());
    for (size_t i = 0; i < taken.pixels.size(); ++i)
        shown[i] = rgbaOf[taken.pixels[i]];
    width = taken.width;
    height = taken.height;
    return shown.data();
}

namespace {

// An adapter whose Acquire and ReadState always succeed; every read goes straight to the driver's
// atomics.
class WebKeyboardSource final : public KeyboardSource {
public:
    explicit WebKeyboardSource(const WebKeyboard &driver)
        : driver(driver)
    {
    }
    bool Acquire() override { return true; }
    bool ReadState(KeyStates &states) override
    {
        driver.ReadInto(states);
        return true;
    }
    void Unacquire() override { }

private:
    // Held by reference: the WebKeyboard must outlive every source made from it.
    const WebKeyboard &driver;
};

} // namespace

std::unique_ptr<KeyboardSource> WebKeyboard::CreateDevice() { return std::make_unique<WebKeyboardSource>(*this); }

bool WebKeyboard::SetKey(std::string_view code, bool down)
{
    const uint8_t scanCode = ScanCodeFromKeyCode(code);
    // Zero means the code maps to no scan code, so the key is ignored and the page is told the
    // game has no use for it.
    if (scanCode == 0)
        return false;
    // Bit 0 latches a press until the next read, so a tap between two frames is not lost.
    if (down)
        keys[scanCode].fetch_or(0x81);
    else
        keys[scanCode].fetch_and(0x01);
    return true;
}

void WebKeyboard::ReleaseKeys()
{
    // Clears the latch too, so a press not yet read is dropped along with the held keys.
    for (auto &key : keys)
        key.store(0);
}

void WebKeyboard::SetPad(int pad, uint32_t bits)
{
    // Pad numbers other than 0 and 1 are ignored.
    if (pad == 0 || pad == 1)
        pads[static_cast<size_t>(pad)].store(bits);
}

void WebKeyboard::SetPadCodes(int pad, const PadCodes &codes)
{
    if (pad == 0 || pad == 1)
        padCodes[static_cast<size_t>(pad)].store(PackPadCodes(codes));
}

uint64_t WebKeyboard::PackPadCodes(const PadCodes &codes)
{
    uint64_t packed = 0;
    // Each code is shifted in from the bottom, so `b` ends in byte 5 and `up` in byte 0;
    // UnpackPadCodes reads bytes 0 to 5 into the members of PadCodes in their declared order.
    for (uint8_t code : { codes.b, codes.a, codes.down, codes.right, codes.left, codes.up })
        packed = packed << 8 | code;
    return packed;
}

PadCodes WebKeyboard::UnpackPadCodes(uint64_t packed)
{
    const auto byte = [packed](int at) { return static_cast<uint8_t>(packed >> (8 * at)); };
    return { byte(0), byte(1), byte(2), byte(3), byte(4), byte(5) };
}

void WebKeyboard::ReadInto(KeyStates &states) const
{
    for (size_t i = 0; i < states.size(); ++i)
        states[i] = keys[i].fetch_and(0x80) != 0 ? 0x80 : 0;
    for (size_t pad = 0; pad < 2; ++pad)
        for (uint8_t code : PadScanCodes(UnpackPadCodes(padCodes[pad].load()), pads[pad].load()).codes)
            if (code != 0)
                states[code] = 0x80;
}

void WebSystem::ShowError(std::string_view caption, std::string_view text)
{
    // `%.*s` takes an explicit length, because a string_view need not end in a null.
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
        static_cast<int>(text.size()), text.data());
}

// Returns the counter after the change; from 0, show gives 1, and two hides then give -1.
int WebSystem::ShowCursor(bool show) { return cursorCount += show ? 1 : -1; }

WebPlatform::WebPlatform() { currentPlatform.store(this); }

WebPlatform::~WebPlatform()
{
    WebPlatform *self = this;
    currentPlatform.compare_exchange_strong(self, nullptr);
}

// Always succeeds without doing anything; the page has no window to create.
bool WebPlatform::CreateWindow(const char *, const char *, std::string &) { return true; }

std::unique_ptr<Platform> MakeWebPlatform(const PlatformOptions &options)
{
    auto platform = std::make_unique<WebPlatform>();
    // The constructor has already made this the current platform; only the pad codes from the
    // options remain to be applied.
    for (int pad = 0; pad < 2; ++pad)
        platform->SetPadCodes(pad, options.pads[pad]);
    return platform;
}

WebPlatform *CurrentWebPlatform() { return currentPlatform.load(); }

} // namespace tarn
