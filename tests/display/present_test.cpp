// present_test.cpp -- draw, present and read the frame back from the headless presenter
#include "tests/display/display_fixture.h"

namespace tarn {
namespace {

using PresentTest = DisplayFixture;

const char *MethodName(uint32_t method)
{
    static const char *const names[] = { "flip", "blit", "copy" };
    return method < 3 ? names[method] : "?";
}

// Fill, draw, present, read back: every method in both 16-bit layouts shows what was drawn, with
// the layout's masks, frame after frame.
TEST_F(PresentTest, WhatIsDrawnIsWhatThePresenterGets)
{
    // Each layout and method pair gets its own platform and display, so frame counts and surfaces
    // start fresh for every pair.
    for (const PixelLayout &layout : { kLayout565, kLayout555 }) {
        for (uint32_t method : { kPresentFlip, kPresentBlit, kPresentCopy }) {
            // Failures are labelled with the method name and the layout's green mask, which is
            // enough to tell which pair and layout failed.
            SCOPED_TRACE(testing::Message() << MethodName(method) << ", green mask " << layout.greenMask);
            HeadlessPlatform p;
            // The presenter's 16-bit layout is set before InitDisplay. The mask checks below
            // expect these same masks back on every presented frame.
            p.presenter.sixteenBitLayout = layout;
            DisplayState d;
            // The services are built from this local platform, not the fixture's. The display API
            // returns 1 for success.
            ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
            ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
            ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
            // Overwritten after surface creation, so each method is forced whatever
            // CreateDisplaySurfaces chose for this mode.
            d.presentMethod = method;
            // Three frames, so a flip cycles the surfaces and each frame draws over memory that
            // held an earlier frame.
            for (int frame = 0; frame < 3; ++frame) {
                SCOPED_TRACE(frame);
                // The colours come from RgbToPixel, so they follow the layout. They are narrowed
                // to 16 bits because the mode is 16-bit and the box is copied 2 bytes at a time.
                const auto background = static_cast<uint16_t>(RgbToPixel(d, 0, 0, 255));
                const auto box = static_cast<uint16_t>(RgbToPixel(d, 255, 0, 0));
                // The whole drawing surface is cleared first. After a flip it holds an older frame
                // whose box sits elsewhere.
                ASSERT_EQ(FillDrawingSurface(d, background), 1);
                uint8_t *memory = nullptr;
                int32_t pitch = 0;
                // The pointer and pitch are fetched every frame because a flip changes which
                // memory is drawn into.
                ASSERT_EQ(GetDrawingMemory(d, memory, pitch), 1);
                // The box moves each frame: (10,5), then (30,12), then (50,19). A presenter that
                // showed a stale frame would put the box in the wrong place.
                const int x0 = 10 + 20 * frame, y0 = 5 + 7 * frame;
                // A 6 by 4 box at byte offset y * pitch + 2 * x. With a 640-byte pitch, (10,5)
                // lands at byte 3220.
                for (int y = y0; y < y0 + 4; ++y)
                    for (int x = x0; x < x0 + 6; ++x)
                        std::memcpy(memory + y * pitch + 2 * x, &box, 2);
                ASSERT_EQ(PresentFrame(d), 1);
                // Each present adds exactly one frame to the presenter's count.
                EXPECT_EQ(p.presenter.FrameCount(), static_cast<uint64_t>(frame + 1));
                const HeadlessPresenter::Frame shown = p.presenter.LastFrame();
                ASSERT_EQ(shown.width, 320);
                ASSERT_EQ(shown.height, 200);
                EXPECT_EQ(shown.bitsPerPixel, 16u);
                EXPECT_EQ(shown.redMask, layout.redMask);
                EXPECT_EQ(shown.greenMask, layout.greenMask);
                EXPECT_EQ(shown.blueMask, layout.blueMask);
                // The box's corners (x0, y0) and (x0+5, y0+3) are inside. The next four checks are
                // its left and right neighbours and the two screen corners, which must keep the
                // background.
                EXPECT_EQ(shown.PixelAt(x0, y0), box);
                EXPECT_EQ(shown.PixelAt(x0 + 5, y0 + 3), box);
                EXPECT_EQ(shown.PixelAt(x0 + 6, y0), background);
                EXPECT_EQ(shown.PixelAt(x0 - 1, y0), background);
                EXPECT_EQ(shown.PixelAt(0, 0), background);
                EXPECT_EQ(shown.PixelAt(319, 199), background);
            }
        }
    }
}

// A flip swaps the surfaces: the back buffer then holds the frame before, and the game draws
// over it (it clears every frame).
TEST_F(PresentTest, AFlipSwapsFrontAndBack)
{
    ASSERT_TRUE(SetUpDisplay());
    display.presentMethod = kPresentFlip;
    // The memory pointers are taken before any present, so the swap can be seen by identity rather
    // than by content.
    const uint8_t *front = display.primary->memory.get();
    const uint8_t *back = display.backBuffer->memory.get();
    ASSERT_EQ(FillDrawingSurface(display, 0x1111), 1);
    ASSERT_EQ(PresentFrame(display), 1);
    // After a flip the two surfaces have exchanged their memory blocks; no pixels were copied.
    EXPECT_EQ(display.primary->memory.get(), back);
    EXPECT_EQ(display.backBuffer->memory.get(), front);
    ASSERT_EQ(FillDrawingSurface(display, 0x2222), 1);
    ASSERT_EQ(PresentFrame(display), 1);
    EXPECT_EQ(platform.presenter.LastFrame().PixelAt(0, 0), 0x2222u);
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
    // The drawing memory is now the block that was shown for the first frame. It still holds
    // 0x1111 because the flip leaves it as it was.
    ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
    uint16_t previous = 0;
    std::memcpy(&previous, memory, 2);
    EXPECT_EQ(previous, 0x1111);
}

// The blit and the copy leave the back buffer as it was drawn.
TEST_F(PresentTest, BlitAndCopyKeepTheBackBuffer)
{
    for (uint32_t method : { kPresentBlit, kPresentCopy }) {
        SCOPED_TRACE(MethodName(method));
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, Services(), nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 320, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        d.presentMethod = method;
        ASSERT_EQ(FillDrawingSurface(d, 0x4321), 1);
        ASSERT_EQ(PresentFrame(d), 1);
        uint8_t *memory = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(GetDrawingMemory(d, memory, pitch), 1);
        uint16_t pixel = 0;
        // The last pixel of the last row, at byte 199 * pitch + 638. With a 640-byte pitch that is
        // byte 127998, so a short final row would fail here.
        std::memcpy(&pixel, memory + 199 * pitch + 2 * 319, 2);
        EXPECT_EQ(pixel, 0x4321);
        // Presenting must not leave the primary locked.
        EXPECT_FALSE(d.primary->locked);
    }
}

// A video-memory chain of three back buffers flips through all four surfaces in turn.
TEST_F(PresentTest, AChainOfThreeBackBuffersRotates)
{
    // The fourth argument asks for three back buffers, chained from backBuffer through attached.
    ASSERT_TRUE(SetUpDisplay(320, 200, 16, 3));
    // The memory blocks in chain order: primary first, then each back buffer.
    const uint8_t *memories[4] = { display.primary->memory.get(), display.backBuffer->memory.get(),
        display.backBuffer->attached->memory.get(), display.backBuffer->attached->attached->memory.get() };
    for (int frame = 1; frame <= 8; ++frame) {
        SCOPED_TRACE(frame);
        // The values 0x100 to 0x800 are distinct, so showing any earlier frame fails the next
        // check.
        ASSERT_EQ(FillDrawingSurface(display, 0x100u * static_cast<uint32_t>(frame)), 1);
        ASSERT_EQ(PresentFrame(display), 1);
        EXPECT_EQ(platform.presenter.LastFrame().PixelAt(100, 100), 0x100u * static_cast<uint32_t>(frame));
        // After n presents the primary owns memories[n % 4]. Frame 1 shows the first back buffer's
        // block, and frame 4 returns to the original primary block.
        EXPECT_EQ(display.primary->memory.get(), memories[frame % 4]);
    }
}

// Width 324: rows of 648 bytes. The copy is never chosen for it, but when asked it still copies
// whole rows.
TEST_F(PresentTest, OddWidthsPresentWhole)
{
    // At 2 bytes per pixel a 324-pixel row is 648 bytes.
    for (uint32_t method : { kPresentFlip, kPresentBlit, kPresentCopy }) {
        SCOPED_TRACE(MethodName(method));
        DisplayState d;
        ASSERT_EQ(InitDisplay(d, Services(), nullptr), 1);
        ASSERT_EQ(SetVideoMode(d, 324, 200, 16), 1);
        ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
        // Checked before the override: the method the display chose for this width is not the
        // copy.
        EXPECT_NE(d.presentMethod, kPresentCopy);
        d.presentMethod = method;
        ASSERT_EQ(FillDrawingSurface(d, 0x0F0F), 1);
        ASSERT_EQ(PresentFrame(d), 1);
        const HeadlessPresenter::Frame shown = platform.presenter.LastFrame();
        EXPECT_EQ(shown.width, 324);
        // (323,199) is the last pixel of the last row, so every method must move whole rows.
        EXPECT_EQ(shown.PixelAt(323, 199), 0x0F0Fu);
    }
}

// The headless screen also has 8-, 24- and 32-bit modes: every method presents them whole.
TEST_F(PresentTest, OtherDepthsPresentTheirOwnPixels)
{
    // Each case pairs a depth with a fill colour that fills its pixel bytes (1, 3 or 4), and the
    // red mask the frame should report. The 8-bit case reports 0.
    const struct {
        uint32_t bits;
        uint32_t colour;
        uint32_t redMask;
    } cases[] = { { 8, 0xAB, 0 }, { 24, 0x123456, 0xFF0000 }, { 32, 0x89ABCDEF, 0xFF0000 } };
    for (const auto &c : cases) {
        for (uint32_t method : { kPresentFlip, kPresentBlit, kPresentCopy }) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << MethodName(method));
            HeadlessPlatform p;
            DisplayState d;
            ASSERT_EQ(InitDisplay(d, { p.clock, p.presenter }, nullptr), 1);
            ASSERT_EQ(SetVideoMode(d, 320, 200, c.bits), 1);
            ASSERT_EQ(CreateDisplaySurfaces(d, kGameFlags, nullptr, nullptr), 1);
            d.presentMethod = method;
            ASSERT_EQ(FillDrawingSurface(d, c.colour), 1);
            ASSERT_EQ(PresentFrame(d), 1);
            const HeadlessPresenter::Frame shown = p.presenter.LastFrame();
            EXPECT_EQ(shown.bitsPerPixel, c.bits);
            EXPECT_EQ(shown.redMask, c.redMask);
            // PixelAt gives back the whole colour value at each depth.
            EXPECT_EQ(shown.PixelAt(0, 0), c.colour);
            EXPECT_EQ(shown.PixelAt(319, 199), c.colour);
        }
    }
}

} // namespace
} // namespace tarn
