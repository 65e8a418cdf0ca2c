// display_test.cpp -- the display device's life cycle, surfaces, lock and presentation choice
#include "tests/display/display_fixture.h"

#include <functional>
#include <set>
#include <string>

namespace tarn {
namespace {

using DisplayTest = DisplayFixture;

// The length of the flipping chain behind the primary.
int ChainLength(const DisplayState &display)
{
    // Counts the surfaces linked through `attached` after the primary, so the primary itself is
    // not counted. With no primary the count is 0, and primary → back buffer → null gives 1.
    int length = 0;
    for (const Surface *s = display.primary ? display.primary->attached.get() : nullptr; s; s = s->attached.get())
        ++length;
    return length;
}

TEST_F(DisplayTest, InitDisplayResetsTheRecordAndCreatesTheDevice)
{
    // Every field set below holds junk that InitDisplay must overwrite. frameStart is taken from
    // the clock, hence 5000.
    platform.clock.SetNow(5000);
    display.backBufferCount = 7;
    display.frameTimeMs = 99;
    display.locked = 1;
    display.pixelFormatValid = 1;
    display.blackColourTable[17] = 0xFFFF;
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    EXPECT_NE(display.device, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.backBuffer, nullptr);
    EXPECT_EQ(display.backBufferCount, -1);
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(display.lockPointer, nullptr);
    EXPECT_EQ(display.pixelFormatValid, 0u);
    EXPECT_EQ(display.frameTimeMs, 4u);
    EXPECT_EQ(display.frameStart, 5000u);
    EXPECT_EQ(display.measureCopy, 1u);
    for (uint16_t entry : display.blackColourTable)
        EXPECT_EQ(entry, 0);
}

// The refused driver still leaves a reset record (count -1, frame time 4), so the reset happens
// before the driver is checked.
TEST_F(DisplayTest, ADriverOtherThanThePrimaryDisplayFails)
{
    const Guid other { 1, 2, 3, { 4 } };
    EXPECT_EQ(InitDisplay(display, Services(), &other), 0);
    EXPECT_EQ(display.device, nullptr);
    EXPECT_EQ(display.backBufferCount, -1);
    EXPECT_EQ(display.frameTimeMs, 4u);
}

TEST_F(DisplayTest, CooperativeLevels)
{
    HeadlessWindow window;
    EXPECT_EQ(SetExclusiveMode(display, &window), 0) << "no device yet";
    EXPECT_EQ(SetNormalMode(display, &window), 0) << "no device yet";
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    EXPECT_EQ(SetExclusiveMode(display, nullptr), 0) << "exclusive mode needs a window";
    EXPECT_EQ(SetExclusiveMode(display, &window), 1);
    // Each mode leaves its own value in the device's cooperative level, and the normal call
    // replaces the exclusive one.
    EXPECT_EQ(display.device->cooperativeLevel, 0x457u);
    EXPECT_EQ(SetNormalMode(display, &window), 1);
    EXPECT_EQ(display.device->cooperativeLevel, 0xC08u);
}

// Every set-up call that refuses keeps its reason in the record until a set-up call succeeds, and
// every reason has a line of its own.
TEST_F(DisplayTest, RefusalsKeepTheirReasonUntilTheNextSuccess)
{
    HeadlessWindow window;
    const Guid other { 1, 2, 3, { 4 } };
    // All rows run in order on one record, so each row sees what earlier rows left. "surfaces
    // after a refused mode" fails because the 12-bit refusal left no agreed mode. The successful
    // rows show that a success resets the reason to None.
    auto surfaces = [this](uint32_t flags) { return CreateDisplaySurfaces(display, flags, nullptr, nullptr); };
    const struct {
        const char *name;
        std::function<int()> call;
        DisplayError reason;
    } steps[] = {
        { "another driver", [&] { return InitDisplay(display, Services(), &other); }, DisplayError::UnknownDriver },
        { "exclusive without a device", [&] { return SetExclusiveMode(display, &window); }, DisplayError::NoDevice },
        { "normal without a device", [&] { return SetNormalMode(display, &window); }, DisplayError::NoDevice },
        { "mode without a device", [&] { return SetVideoMode(display, 320, 200, 16); }, DisplayError::NoDevice },
        { "surfaces without a device", [&] { return surfaces(0); }, DisplayError::NoDevice },
        { "the primary display", [&] { return InitDisplay(display, Services(), nullptr); }, DisplayError::None },
        { "exclusive without a window", [&] { return SetExclusiveMode(display, nullptr); }, DisplayError::NoWindow },
        { "surfaces before a mode", [&] { return surfaces(0); }, DisplayError::NoAgreedMode },
        { "a mode of width 0", [&] { return SetVideoMode(display, 0, 200, 16); }, DisplayError::BadModeSize },
        { "a mode too tall", [&] { return SetVideoMode(display, 320, kMaxSurfaceSide + 1, 16); },
            DisplayError::BadModeSize },
        { "a 12-bit mode", [&] { return SetVideoMode(display, 320, 200, 12); }, DisplayError::DepthRefused },
        { "surfaces after a refused mode", [&] { return surfaces(0); }, DisplayError::NoAgreedMode },
        { "a 16-bit mode", [&] { return SetVideoMode(display, 320, 200, 16); }, DisplayError::None },
        { "a 3D device", [&] { return surfaces(DISPLAY_3D_DEVICE); }, DisplayError::NotBuilt },
        { "a depth buffer", [&] { return surfaces(DISPLAY_DEPTH_BUFFER); }, DisplayError::NotBuilt },
        { "the game's surfaces", [&] { return surfaces(kGameFlags); }, DisplayError::None },
    };
    for (const auto &step : steps) {
        // A success returns 1 and a refusal 0, and the reason in the record must match either way.
        EXPECT_EQ(step.call(), step.reason == DisplayError::None ? 1 : 0) << step.name;
        EXPECT_EQ(display.error, step.reason) << step.name;
    }
    std::set<std::string> lines;
    // The loop runs from 0 through OutOfMemory. A set of exactly that many entries means no two
    // reasons share a line, and none may be the fallback text.
    for (int e = 0; e <= static_cast<int>(DisplayError::OutOfMemory); ++e)
        lines.insert(DescribeDisplayError(static_cast<DisplayError>(e)));
    EXPECT_EQ(lines.size(), static_cast<size_t>(DisplayError::OutOfMemory) + 1);
    EXPECT_EQ(lines.count("unknown display error"), 0u);
}

// The surface flag bits: bits 0..1 the count, bit 2 a system-memory chain with exactly one back
// buffer, bit 3 the vertical-blank wait.
TEST_F(DisplayTest, CreateDisplaySurfacesFollowsTheFlagBits)
{
    // Worked cases: 7 is a count of 3 plus bit 2, which gives one system-memory back buffer. 11 is
    // 8 plus a count of 3, which gives three back buffers outside system memory with the blank
    // wait. 12 is bits 2 and 3 with a count of 0, yet still gets one back buffer.
    const struct {
        uint32_t flags;
        int32_t backBuffers;
        uint32_t systemMemory;
        uint32_t waitForVerticalBlank;
    } cases[] = {
        { 12, 1, 1, 1 }, // the game's
        { 7, 1, 1, 0 }, // a count of 3 with bit 2 gives one back buffer
        { 4, 1, 1, 0 },
        { 5, 1, 1, 0 },
        { 0, 0, 0, 0 },
        { 8, 0, 0, 1 },
        { 1, 1, 0, 0 },
        { 2, 2, 0, 0 },
        { 3, 3, 0, 0 },
        { 11, 3, 0, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, Services(), nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, c.flags, nullptr, nullptr), 1);
        EXPECT_EQ(d.backBufferCount, c.backBuffers);
        // The chain length matches the count, so each back buffer is linked exactly once behind
        // the primary.
        EXPECT_EQ(ChainLength(d), c.backBuffers);
        EXPECT_EQ(d.backBuffer != nullptr, c.backBuffers > 0);
        EXPECT_EQ(d.systemMemoryChain, c.systemMemory);
        EXPECT_EQ(d.waitForVerticalBlank, c.waitForVerticalBlank);
        EXPECT_EQ(d.pixelFormatValid, 1u);
        EXPECT_EQ(GetDisplayDepth(d), 16u);
        EXPECT_EQ(d.primary->width, 320u);
        EXPECT_EQ(d.primary->height, 200u);
        EXPECT_EQ(d.locked, 0u);
    }
}

// The measured method with flags 12: the candidates' cycle counts decide.
TEST_F(DisplayTest, TheGameFlagsMeasureThePresentationMethod)
{
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
    // The reads pair up as flip 0→900 = 900, blit 1000→1500 = 500 and copy 2000→2100 = 100. Copy
    // is the smallest, and cycleTimer keeps the last measurement, 100.
    platform.clock.QueueCycleReads({ 0, 900, 1000, 1500, 2000, 2100 });
    ASSERT_EQ(CreateDisplaySurfaces(display, kGameFlags, nullptr, nullptr), 1);
    EXPECT_EQ(display.presentMethod, kPresentCopy);
    EXPECT_EQ(display.cycleTimer, 100u);
    // The measurement leaves no lock behind and shows nothing.
    EXPECT_EQ(display.locked, 0u);
    EXPECT_FALSE(display.primary->locked);
    EXPECT_FALSE(display.backBuffer->locked);
    EXPECT_EQ(platform.presenter.FrameCount(), 0u);
}

// Each candidate runs 10 times between start and stop; the counts are compared as unsigned 32-bit
// numbers and only a strictly smaller count wins. The cycle reads are flip start, flip stop, blit
// start, blit stop, copy start, copy stop.
TEST_F(DisplayTest, ThePresentationChoiceTable)
{
    // Traces: "copy fastest" has flip 500, blit 300 and copy 100. "blit and copy tie" has 300, 200
    // and 200, so blit, the earlier one, wins. For "wrapped count", flip's low words are
    // 0xFFFFFF00 and 0x100, which gives 0x200 against 0x300 and 0x300, so flip wins. "unsigned
    // comparison" has flip 0x90000000, blit 5 and copy 7, so blit wins. At width 324 copy is not a
    // candidate, even with a count of 1.
    const struct {
        const char *name;
        uint32_t width;
        uint32_t measureCopy;
        std::initializer_list<uint64_t> reads;
        uint32_t method;
    } cases[] = {
        { "copy fastest", 320, 1, { 0, 500, 1000, 1300, 2000, 2100 }, kPresentCopy },
        { "blit fastest", 320, 1, { 0, 500, 1000, 1100, 2000, 2300 }, kPresentBlit },
        { "flip fastest", 320, 1, { 0, 50, 1000, 1100, 2000, 2300 }, kPresentFlip },
        { "ties keep the earlier", 320, 1, { 0, 100, 0, 100, 0, 100 }, kPresentFlip },
        { "blit and copy tie", 320, 1, { 0, 300, 0, 200, 0, 200 }, kPresentBlit },
        { "width 324 never copies", 324, 1, { 0, 500, 1000, 1300, 2000, 2100 }, kPresentBlit },
        { "width 324, flip fastest", 324, 1, { 0, 50, 1000, 1300, 2000, 2001 }, kPresentFlip },
        { "copy not measured", 320, 0, { 0, 500, 1000, 1300, 2000, 2100 }, kPresentBlit },
        // Counts are the low 32 bits, modulo 2^32: a start just below a 32-bit boundary.
        { "wrapped count", 320, 1, { 0xFFFFFF00, 0x1'0000'0100, 0, 0x300, 0, 0x300 }, kPresentFlip },
        // 0x90000000 is a huge unsigned count (negative if it were compared signed).
        { "unsigned comparison", 320, 1, { 0, 0x90000000, 0, 5, 0, 7 }, kPresentBlit },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPlatform p;
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
        // This override must come after InitDisplay, which resets measureCopy to 1.
        d.measureCopy = c.measureCopy;
        ASSERT_EQ(SetVideoMode(d, c.width, 200, 16), 1);
        // The reads are queued after SetVideoMode so that only the measurement inside
        // CreateDisplaySurfaces takes them.
        p.clock.QueueCycleReads(c.reads);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        EXPECT_EQ(d.presentMethod, c.method);
    }
}

TEST_F(DisplayTest, AVideoMemoryChainIsNotMeasured)
{
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
    platform.clock.QueueCycleReads({ 0, 500, 1000, 1300, 2000, 2100 });
    // Flags 1 gives one back buffer without bit 2, so no measurement runs and flip is chosen
    // directly.
    ASSERT_EQ(CreateDisplaySurfaces(display, 1, nullptr, nullptr), 1);
    EXPECT_EQ(display.presentMethod, kPresentFlip);
    EXPECT_EQ(platform.clock.CycleCounter(), 0u) << "the queued reads were not used";
}

TEST_F(DisplayTest, DepthBufferAnd3DDeviceBitsAreRefusedWithoutChange)
{
    ASSERT_TRUE(SetUpDisplay());
    const Surface *primary = display.primary.get();
    // Any of bits 4 to 7 makes the call refuse, whether or not a device id and depth layout are
    // passed. The surfaces and count made by SetUpDisplay stay as they were.
    for (uint32_t flags : { 0x10u, 0x20u, 0x40u, 0x70u, 0x80u, 12u | 0x80u, 12u | 0x10u, 0xFFu }) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        PixelLayout depth { 16, false, 0, 0, 0 };
        const Guid device {};
        EXPECT_EQ(CreateDisplaySurfaces(display, flags, &device, &depth), 0);
        EXPECT_EQ(CreateDisplaySurfaces(display, flags, nullptr, nullptr), 0);
        EXPECT_EQ(display.primary.get(), primary);
        EXPECT_EQ(display.backBufferCount, 1);
    }
}

// Every drawing, filling and presenting call refuses while there are no surfaces.
TEST_F(DisplayTest, CallsAreRefusedBeforeTheSurfacesExist)
{
    HeadlessWindow window;
    const struct {
        const char *name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*prepare)(DisplayState &, const DisplayServices &);
    } states[] = {
        { "never initialised", [](DisplayState &, const DisplayServices &) {} },
        { "device only", [](DisplayState &d, const DisplayServices &s) { InitDisplay(d, s, nullptr); } },
        { "mode set",
            [](DisplayState &d, const DisplayServices &s) {
                InitDisplay(d, s, nullptr);
                SetVideoMode(d, 320, 200, 16);
            } },
        { "surfaces dropped by SetVideoMode",
            [](DisplayState &d, const DisplayServices &s) {
                InitDisplay(d, s, nullptr);
                SetVideoMode(d, 320, 200, 16);
                CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr);
                SetVideoMode(d, 320, 200, 16);
            } },
        { "shut down",
            [](DisplayState &d, const DisplayServices &s) {
                InitDisplay(d, s, nullptr);
                SetVideoMode(d, 320, 200, 16);
                CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr);
                ShutdownDisplay(d);
            } },
    };
    for (const auto &state : states) {
        SCOPED_TRACE(state.name);
        HeadlessPlatform p;
        DisplayState d;
        // Each state is prepared on its own platform and record, so no state leaks into the next.
        state.prepare(d, { p.clock, p.presenter });
        EXPECT_EQ(d.backBufferCount, -1);
        EXPECT_EQ(FillDrawingSurface(d, 0x1234), 0);
        EXPECT_EQ(ClearDrawingSurface(d), 0);
        EXPECT_EQ(BeginDrawing(d), 0);
        EXPECT_EQ(EndDrawing(d), 0);
        // The out parameters start as non-null junk and 99, which proves that a refusal writes
        // null and 0 into them.
        uint8_t *memory = reinterpret_cast<uint8_t *>(&d);
        int32_t pitch = 99;
        EXPECT_EQ(GetDrawingMemory(d, memory, pitch), 0);
        EXPECT_EQ(memory, nullptr);
        EXPECT_EQ(pitch, 0);
        EXPECT_EQ(d.lockPointer, nullptr);
        EXPECT_EQ(d.lockPitch, 0);
        EXPECT_EQ(PresentFrame(d), 0);
        EXPECT_EQ(GetDisplayDepth(d), 0u);
        EXPECT_EQ(d.locked, 0u);
        EXPECT_EQ(p.presenter.FrameCount(), 0u);
    }
}

TEST_F(DisplayTest, SetVideoModeRecordsTheModeWhateverTheOutcome)
{
    // Even with no device, the requested mode is stored before the refusal.
    EXPECT_EQ(SetVideoMode(display, 640, 480, 16), 0) << "no device";
    EXPECT_EQ(display.width, 640u);
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    const struct {
        uint32_t width, height, bits;
        int result;
    } cases[] = {
        { 320, 200, 16, 1 },
        { 320, 200, 8, 1 },
        { 320, 200, 24, 1 },
        { 320, 200, 32, 1 },
        { 320, 200, 12, 0 }, // a depth the screen does not have
        { 320, 200, 15, 0 },
        { 0, 200, 16, 0 },
        { 320, 0, 16, 0 },
        { kMaxSurfaceSide + 1, 200, 16, 0 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.bits);
        // Depths 8, 24 and 32 are accepted alongside 16, while 12 and 15 are refused. A zero side
        // or a side above kMaxSurfaceSide is refused too. The mode and the clip rectangle are
        // written in every case.
        EXPECT_EQ(SetVideoMode(display, c.width, c.height, c.bits), c.result);
        EXPECT_EQ(display.width, c.width);
        EXPECT_EQ(display.height, c.height);
        EXPECT_EQ(display.bitsPerPixel, c.bits);
        EXPECT_EQ(display.screenClip.left, 0);
        EXPECT_EQ(display.screenClip.top, 0);
        EXPECT_EQ(display.screenClip.right, static_cast<int32_t>(c.width));
        EXPECT_EQ(display.screenClip.bottom, static_cast<int32_t>(c.height));
        // Surfaces are made only for a mode the screen agreed to.
        EXPECT_EQ(CreateDisplaySurfaces(display, kGameFlags, nullptr, nullptr), c.result);
        EXPECT_EQ(display.backBufferCount, c.result ? 1 : -1);
    }
}

TEST_F(DisplayTest, SetVideoModeEndsTheLockAndDropsTheSurfaces)
{
    ASSERT_TRUE(SetUpDisplay());
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    // After this call, the pointer obtained above belongs to surfaces that are gone.
    ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(display.lockPointer, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.backBuffer, nullptr);
    EXPECT_EQ(display.backBufferCount, -1);
    EXPECT_EQ(display.pixelFormatValid, 0u);
}

TEST_F(DisplayTest, CreateDisplaySurfacesEndsTheLockAndReplacesTheSurfaces)
{
    ASSERT_TRUE(SetUpDisplay());
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    // Flags 0 rebuilds the chain with no back buffer, which replaces the one-buffer chain from
    // SetUpDisplay.
    ASSERT_EQ(CreateDisplaySurfaces(display, 0, nullptr, nullptr), 1);
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(display.backBufferCount, 0);
    EXPECT_EQ(display.backBuffer, nullptr);
    EXPECT_EQ(ChainLength(display), 0);
}

// With backBufferCount 0 the primary is drawn directly: PresentFrame paces, then returns 0. The
// primary is the screen, so the presenter gets it as it is.
TEST_F(DisplayTest, PresentFrameWithoutABackBufferReturnsZeroAfterThePacingWait)
{
    // Flags 0 means drawing goes straight into the primary. PresentFrame still waits out
    // frameTimeMs (4 from InitDisplay), ends the lock and hands the primary over, but returns 0.
    ASSERT_TRUE(SetUpDisplay(320, 200, 16, 0));
    const uint32_t start = display.frameStart;
    PutPixel(3, 4, 0xABCD);
    EXPECT_EQ(display.locked, 1u);
    EXPECT_EQ(PresentFrame(display), 0);
    EXPECT_GE(display.frameStart - start, 4u) << "paced first";
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(platform.presenter.LastFrame().PixelAt(3, 4), 0xABCDu);
}

TEST_F(DisplayTest, UnlockSurfaceOfAnUnlockedSurfaceSucceeds)
{
    ASSERT_TRUE(SetUpDisplay());
    std::unique_ptr<Surface> surface;
    // 16 pixels at 2 bytes each give the pitch of 32 checked below.
    ASSERT_EQ(CreateOffscreenSurface(display, surface, 16, 16), 1);
    EXPECT_EQ(UnlockSurface(surface.get()), 1);
    int32_t pitch = 0;
    uint8_t *memory = nullptr;
    ASSERT_EQ(LockSurface(surface.get(), pitch, memory), 1);
    EXPECT_NE(memory, nullptr);
    EXPECT_EQ(pitch, 32);
    // A second lock is refused and gives null.
    uint8_t *again = memory;
    EXPECT_EQ(LockSurface(surface.get(), pitch, again), 0);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(UnlockSurface(surface.get()), 1);
    EXPECT_EQ(UnlockSurface(surface.get()), 1);
    EXPECT_EQ(UnlockSurface(nullptr), 0);
    EXPECT_EQ(LockSurface(nullptr, pitch, again), 0);
    // Releasing nulls the owner, and a second release on the now-null pointer has no effect.
    ReleaseSurface(surface);
    EXPECT_EQ(surface, nullptr);
    ReleaseSurface(surface); // nothing left
}

TEST_F(DisplayTest, ShutdownDisplayTwiceDoesNothingTheSecondTime)
{
    // Shutting down a record that was never set up has no effect the checks below could see.
    ShutdownDisplay(display); // never set up
    ASSERT_TRUE(SetUpDisplay());
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    ShutdownDisplay(display);
    EXPECT_EQ(display.device, nullptr);
    EXPECT_EQ(display.primary, nullptr);
    EXPECT_EQ(display.backBuffer, nullptr);
    EXPECT_EQ(display.backBufferCount, -1);
    EXPECT_EQ(display.locked, 0u);
    EXPECT_EQ(display.lockPointer, nullptr);
    // The second shutdown leaves the frame time alone, so shutdown does not rerun the InitDisplay
    // reset.
    const uint32_t frameTime = display.frameTimeMs;
    ShutdownDisplay(display);
    EXPECT_EQ(display.device, nullptr);
    EXPECT_EQ(display.backBufferCount, -1);
    EXPECT_EQ(display.frameTimeMs, frameTime);
    EXPECT_EQ(GetDrawingMemory(display, memory, pitch), 0);
}

// The first drawing call locks; the lock lasts until PresentFrame: one lock per frame however
// many drawing calls there are.
TEST_F(DisplayTest, OneLockPerFrame)
{
    ASSERT_TRUE(SetUpDisplay());
    // The method is fixed here so that PresentFrame does not depend on the measured choice.
    display.presentMethod = kPresentFlip;
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        // Clearing ends any lock left over, so `before` is read while nothing is locked.
        ClearDrawingSurface(display);
        const uint32_t before = display.backBuffer->lockCount + display.primary->lockCount;
        uint8_t *first = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(GetDrawingMemory(display, first, pitch), 1);
        for (int call = 0; call < 20; ++call) {
            uint8_t *memory = nullptr;
            ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
            EXPECT_EQ(memory, first);
            // 320 pixels at 2 bytes each.
            EXPECT_EQ(pitch, 640);
        }
        EXPECT_EQ(BeginDrawing(display), 0) << "already locked";
        // Twenty-one GetDrawingMemory calls add exactly one lock between the two surfaces, and
        // that lock is on the back buffer.
        EXPECT_EQ(display.backBuffer->lockCount + display.primary->lockCount, before + 1);
        EXPECT_TRUE(display.backBuffer->locked);
        EXPECT_EQ(PresentFrame(display), 1);
        EXPECT_EQ(display.locked, 0u);
        EXPECT_EQ(display.lockPointer, nullptr);
        EXPECT_FALSE(display.backBuffer->locked);
    }
}

TEST_F(DisplayTest, FillDrawingSurfaceEndsTheLockAndFills)
{
    ASSERT_TRUE(SetUpDisplay());
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    // At 16 bits only the low half of the colour is written: 0x12345678 fills with 0x5678. The
    // four corners are checked.
    ASSERT_EQ(FillDrawingSurface(display, 0x12345678), 1);
    EXPECT_EQ(display.locked, 0u);
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    for (uint32_t y : { 0u, 199u })
        for (uint32_t x : { 0u, 319u }) {
            uint16_t pixel = 0;
            std::memcpy(&pixel, memory + y * pitch + 2 * x, 2);
            EXPECT_EQ(pixel, 0x5678);
        }
    ASSERT_EQ(ClearDrawingSurface(display), 1);
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    EXPECT_EQ(memory[0], 0);
}

TEST_F(DisplayTest, OffscreenSurfacesHaveTheDisplayFormatAndABlackSourceKey)
{
    // The surface starts non-null so the test can see each failure reset it to null.
    std::unique_ptr<Surface> surface = CreateSurface(1, 1, kLayout565);
    EXPECT_EQ(CreateOffscreenSurface(display, surface, 8, 8), 0) << "no device";
    EXPECT_EQ(surface, nullptr);
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    EXPECT_EQ(CreateOffscreenSurface(display, surface, 8, 8), 0) << "no mode yet";
    // The 16-bit layout comes from the presenter, so 5-5-5 gives green mask 0x03E0.
    platform.presenter.sixteenBitLayout = kLayout555;
    ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
    ASSERT_EQ(CreateOffscreenSurface(display, surface, 500, 3), 1) << "wider than the screen";
    EXPECT_EQ(surface->width, 500u);
    EXPECT_EQ(surface->height, 3u);
    EXPECT_EQ(surface->format.greenMask, 0x03E0u);
    EXPECT_TRUE(surface->hasSourceColourKey);
    EXPECT_EQ(surface->sourceColourKey.low, 0u);
    EXPECT_EQ(surface->sourceColourKey.high, 0u);
    EXPECT_FALSE(surface->locked);
    EXPECT_EQ(CreateOffscreenSurface(display, surface, 0, 3), 0);
    EXPECT_EQ(surface, nullptr);
    // At 8 bits, a 7-pixel width yields a pitch rounded up to 8.
    ASSERT_EQ(SetVideoMode(display, 320, 200, 8), 1);
    ASSERT_EQ(CreateOffscreenSurface(display, surface, 7, 3), 1);
    EXPECT_EQ(surface->bytesPerPixel, 1u);
    EXPECT_EQ(surface->pitch, 8);
}

TEST_F(DisplayTest, GetDisplayCapsTellsWhatTheSoftwareDeviceDoes)
{
    // The outputs start at 1. Without a device the call fails and sets caps to 0.
    uint32_t total = 1, free = 1, caps = 1;
    EXPECT_EQ(GetDisplayCaps(display, total, free, caps), 0);
    EXPECT_EQ(caps, 0u);
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    ASSERT_EQ(GetDisplayCaps(display, total, free, caps), 1);
    EXPECT_EQ(total, 0u);
    EXPECT_EQ(free, 0u);
    EXPECT_EQ(caps, 0x2111Eu);
    // Blits and colour fills, colour keys done without hardware, blits from system memory, wide
    // surfaces, system-to-video blits; no non-local memory, no blit queue.
    EXPECT_TRUE(caps & DISPLAY_CAPS_SYSTEM_TO_VIDEO_BLT);
    EXPECT_FALSE(caps & (DISPLAY_CAPS_NONLOCAL_VIDEO_MEMORY | DISPLAY_CAPS_BLT_QUEUE | DISPLAY_CAPS_NONLOCAL_CAPS));
}

TEST_F(DisplayTest, GetDisplayDepthFollowsThePrimary)
{
    ASSERT_TRUE(SetUpDisplay(320, 200, 32));
    EXPECT_EQ(GetDisplayDepth(display), 32u);
    ASSERT_EQ(SetVideoMode(display, 320, 200, 8), 1);
    // SetVideoMode dropped the primary, so the depth reads 0 until surfaces are made again.
    EXPECT_EQ(GetDisplayDepth(display), 0u);
    ASSERT_EQ(CreateDisplaySurfaces(display, kGameFlags, nullptr, nullptr), 1);
    EXPECT_EQ(GetDisplayDepth(display), 8u);
}

TEST_F(DisplayTest, TheVerticalBlankWaitRunsBeforeEveryPresentationWhenAskedFor)
{
    for (uint32_t flags : { 12u, 4u, 9u, 1u }) {
        SCOPED_TRACE(testing::Message() << "flags " << flags);
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, Services(), nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, flags, nullptr, nullptr), 1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(PresentFrame(d), 1);
        // Flags 12 and 9 have bit 3 and wait before each of the three presentations. Flags 4 and 1
        // do not wait.
        EXPECT_EQ(d.device->verticalBlankWaits, (flags & 8) ? 3u : 0u);
    }
    // The fixture's own record was never initialised here.
    EXPECT_EQ(WaitVerticalBlank(display), 0) << "no device";
}

TEST_F(DisplayTest, SetMarginsStoresTheFour)
{
    // The values are stored as given: a negative margin is not clamped.
    SetMargins(display, 1, -2, 3, 4);
    EXPECT_EQ(display.marginLeft, 1);
    EXPECT_EQ(display.marginRight, -2);
    EXPECT_EQ(display.marginTop, 3);
    EXPECT_EQ(display.marginBottom, 4);
}

// Start keeps the low 32 bits of the read, and stop stores the 32-bit difference. In the second
// case 0x10 − 0xFFFFFFF0 wraps to 0x20. Equal reads give 0.
TEST_F(DisplayTest, TheCycleTimerKeepsTheLow32BitsAndCountsModulo2To32)
{
    ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
    const struct {
        uint64_t start, stop;
        uint32_t kept, elapsed;
    } cases[] = {
        { 100, 350, 100, 250 },
        { 0x7'FFFF'FFF0, 0x8'0000'0010, 0xFFFFFFF0, 0x20 },
        { 0x1'0000'0005, 0x1'0000'0005, 5, 0 },
    };
    for (const auto &c : cases) {
        platform.clock.QueueCycleReads({ c.start, c.stop });
        StartCycleTimer(display);
        EXPECT_EQ(display.cycleTimer, c.kept);
        StopCycleTimer(display);
        EXPECT_EQ(display.cycleTimer, c.elapsed);
    }
}

} // namespace
} // namespace tarn
