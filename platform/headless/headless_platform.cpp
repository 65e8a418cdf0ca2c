// headless_platform.cpp -- the test backend's services
#include "platform/headless/headless_platform.h"

#include "platform/headless/headless_audio.h"

#include "formats/bmp_writer.h"
#include "formats/fnv_hash.h"

#include <cstdio>
#include <cstring>

namespace tarn {

WindowMessage HeadlessWindow::WaitMessage()
{
    std::unique_lock lock(mutex);
    // Messages are taken in the order they were posted, and the caller blocks while none is
    // queued.
    ready.wait(lock, [this] { return !queue.empty(); });
    const WindowMessage message = queue.front();
    queue.pop_front();
    return message;
}

void HeadlessWindow::PostMessage(const WindowMessage &message)
{
    {
        std::lock_guard lock(mutex);
        queue.push_back(message);
    }
    // Only one waiter is woken, since each message is taken by one caller.
    ready.notify_one();
}

void HeadlessWindow::CursorPosition(int &x, int &y)
{
    x = cursorX;
    y = cursorY;
}

uint32_t HeadlessClock::NowMs()
{
    // The time is read before it advances: with msPerRead 1, the reads return 0, 1, 2 and so on.
    nowReads.fetch_add(1);
    const uint32_t t = now.load();
    Advance(msPerRead.load());
    return t;
}

void HeadlessClock::Advance(uint32_t ms)
{
    // The listener is told with the old time and the step, before `now` moves. This lets the audio
    // device finish every refill due within that step first.
    if (ClockListener *l = listener.load())
        l->BeforeAdvance(now.load(), ms);
    now.fetch_add(ms);
}

uint64_t HeadlessClock::CycleCounter()
{
    {
        std::lock_guard lock(queueMutex);
        if (!queuedCycles.empty()) {
            const uint64_t value = queuedCycles.front();
            queuedCycles.pop_front();
            return value;
        }
    }
    // fetch_add returns the value before the step, so the reads run 0, 1000, 2000 and so on.
    return cycles.fetch_add(cyclesPerRead.load());
}

void HeadlessClock::QueueCycleReads(std::initializer_list<uint64_t> values)
{
    std::lock_guard lock(queueMutex);
    queuedCycles.insert(queuedCycles.end(), values.begin(), values.end());
}

// A sleep is one advance of the asked length, so the listener sees it like any clock read.
void HeadlessClock::SleepMs(uint32_t ms) { Advance(ms); }

void HeadlessPresenter::Present(const FrameView &frame)
{
    {
        std::lock_guard lock(mutex);
        // Rows are copied one by one because the source pitch may exceed a row's bytes. They are
        // stored tightly packed: 320 pixels at 16 bits make 640 bytes a row.
        const size_t rowBytes = static_cast<size_t>(frame.width) * (frame.bitsPerPixel / 8);
        last.pixels.resize(rowBytes * static_cast<size_t>(frame.height));
        for (int y = 0; y < frame.height; ++y)
            std::memcpy(
                last.pixels.data() + rowBytes * y, frame.pixels + static_cast<ptrdiff_t>(frame.pitch) * y, rowBytes);
        last.width = frame.width;
        last.height = frame.height;
        last.redMask = frame.redMask;
        last.greenMask = frame.greenMask;
        last.blueMask = frame.blueMask;
        last.bitsPerPixel = frame.bitsPerPixel;
    }
    // The count is raised and afterPresent called outside the lock. The callback can then call
    // LastFrame or ReadLastFrame without locking the mutex twice.
    holding = false;
    const uint64_t count = frames.fetch_add(1) + 1;
    if (afterPresent)
        afterPresent(count);
}

void HeadlessPresenter::Hold()
{
    // No pixels are touched, so LastFrame and LastFrameHash still give the previous picture.
    holding = true;
    const uint64_t count = frames.fetch_add(1) + 1;
    if (afterPresent)
        afterPresent(count);
}

uint64_t HeadlessPresenter::LastFrameHash() const
{
    std::lock_guard lock(mutex);
    return Fnv1a(last.pixels.data(), last.pixels.size());
}

bool HeadlessPresenter::LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout)
{
    switch (bitsPerPixel) {
    case 8:
        layout = kLayoutIndexed8;
        return true;
    case 16:
        layout = sixteenBitLayout;
        return true;
    case 24:
        layout = kLayout888;
        return true;
    case 32:
        layout = kLayoutX888;
        return true;
    default:
        return false;
    }
}

bool HeadlessPresenter::WriteScreenshot(const std::string &path, std::string &error)
{
    std::lock_guard lock(mutex);
    if (last.pixels.empty()) {
        error = "cannot write '" + path + "': no frame was shown";
        return false;
    }
    return WriteBmp(path, last.View(), error);
}

HeadlessPresenter::Frame HeadlessPresenter::LastFrame() const
{
    std::lock_guard lock(mutex);
    return last;
}

void HeadlessPresenter::ReadLastFrame(const std::function<void(const FrameView &)> &reader) const
{
    std::lock_guard lock(mutex);
    if (!last.pixels.empty())
        reader(last.View());
}

uint32_t HeadlessPresenter::Frame::PixelAt(int x, int y) const
{
    // Positions outside the frame read as 0 instead of reading past the pixel vector.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    const size_t bytes = bitsPerPixel / 8;
    const uint8_t *p
        = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bytes;
    uint32_t value = 0;
    // The bytes are joined little-endian: at 16 bits, the bytes 0x1F then 0xF8 give 0xF81F.
    for (size_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

FrameView HeadlessPresenter::Frame::View() const
{
    FrameView view;
    view.pixels = pixels.data();
    view.width = width;
    view.height = height;
    // The pitch is just the row size, because stored rows carry no padding.
    view.pitch = width * static_cast<int>(bitsPerPixel / 8);
    view.redMask = redMask;
    view.greenMask = greenMask;
    view.blueMask = blueMask;
    view.bitsPerPixel = bitsPerPixel;
    return view;
}

namespace {

// Each device reads through the shared driver, so switches flipped after the device was made still
// take effect.
class HeadlessKeyboardSource final : public KeyboardSource {
public:
    explicit HeadlessKeyboardSource(HeadlessKeyboard &driver)
        : driver(driver)
    {
    }
    bool Acquire() override { return !driver.failAcquire.load(); }
    bool ReadState(KeyStates &states) override
    {
        if (driver.failRead.load())
            return false;
        driver.ReadInto(states);
        return true;
    }
    void Unacquire() override { }

private:
    HeadlessKeyboard &driver;
};

} // namespace

HeadlessKeyboard::HeadlessKeyboard(const HeadlessPresenter &presenter)
    : presenter(presenter)
{
}

std::unique_ptr<KeyboardSource> HeadlessKeyboard::CreateDevice()
{
    if (failCreate.load())
        return nullptr;
    devicesCreated.fetch_add(1);
    return std::make_unique<HeadlessKeyboardSource>(*this);
}

void HeadlessKeyboard::SetKey(uint8_t code, bool down)
{
    std::lock_guard lock(mutex);
    // A down key ORs 0x80 over the script. An up key is forced to 0 even where the script holds it
    // down, and stays so until SetKey puts it down again.
    overrides[code] = down ? 0x80 : 0;
    forcedUp[code] = down ? 0 : 1;
}

void HeadlessKeyboard::ReadInto(KeyStates &states) const
{
    // The script is read at the presenter's frame count, so scripted keys change only as frames
    // are shown or held.
    script.StatesAt(presenter.FrameCount(), states);
    std::lock_guard lock(mutex);
    for (size_t i = 0; i < states.size(); ++i)
        states[i] = forcedUp[i] ? 0 : static_cast<uint8_t>(states[i] | overrides[i]);
}

void HeadlessSystem::ShowError(std::string_view caption, std::string_view text)
{
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(caption.size()), caption.data(),
        static_cast<int>(text.size()), text.data());
    Record("ShowError " + std::string(caption) + ": " + std::string(text));
}

bool HeadlessSystem::GetScreenSaverActive(bool &active)
{
    Record("GetScreenSaverActive");
    // The query is recorded before the check, so a failing query is recorded too.
    if (screenSaverQueryFails)
        return false;
    active = screenSaverActive;
    return true;
}

void HeadlessSystem::SetScreenSaverActive(bool active)
{
    Record(active ? "SetScreenSaverActive 1" : "SetScreenSaverActive 0");
    screenSaverActive = active;
}

int HeadlessSystem::ShowCursor(bool show)
{
    // Calls add or take one from a running count, which is returned: starting at 0, one hide gives
    // -1 and a show then gives 0.
    cursorCount += show ? 1 : -1;
    Record((show ? "ShowCursor 1 -> " : "ShowCursor 0 -> ") + std::to_string(cursorCount));
    return cursorCount;
}

void HeadlessSystem::RaiseThreadPriority() { Record("RaiseThreadPriority"); }

std::vector<std::string> HeadlessSystem::Calls() const
{
    std::lock_guard lock(mutex);
    return calls;
}

void HeadlessSystem::Record(std::string call)
{
    std::lock_guard lock(mutex);
    calls.push_back(std::move(call));
}

// `presenter` and `clock` are declared before `keyboard` and `audio`, so both are built before
// they are handed over.
HeadlessPlatform::HeadlessPlatform()
    : keyboard(presenter)
    , audio(std::make_unique<HeadlessAudioDevice>(clock))
{
}

HeadlessPlatform::~HeadlessPlatform() = default;

AudioDevice &HeadlessPlatform::Audio() { return *audio; }

bool HeadlessPlatform::CreateWindow(const char *title, const char *className, std::string &error)
{
    // On this failure the title and class are left as they were.
    if (failCreateWindow) {
        error = "the headless window was told to fail";
        return false;
    }
    windowTitle = title;
    windowClass = className;
    return true;
}

} // namespace tarn
