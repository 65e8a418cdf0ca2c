// frame_pacing_test.cpp -- the wait at the start of PresentFrame, on the headless clock
#include "tests/display/display_fixture.h"

#include <algorithm>

namespace tarn {
namespace {

// The headless clock moves 1 ms per read and by the amount asked when slept on. The wait sleeps
// until kPacingSpinMs before the deadline and reads the clock for the rest, so a wait of P ms
// ends on the same reading as a read-only loop would, in at most kPacingSpinMs + 2 reads plus
// the one stored in frameStart.
struct FramePacingTest : DisplayFixture {
    // Presents once and gives how many clock reads the call made.
    uint64_t PresentAndCountReads()
    {
        const uint64_t before = platform.clock.NowReads();
        PresentFrame(display);
        return platform.clock.NowReads() - before;
    }
};

TEST_F(FramePacingTest, SetFrameRateDividesASecond)
{
    const struct {
        uint32_t rate, frameTimeMs;
    } cases[]
        = { { 30, 33 }, { 1, 1000 }, { 3, 333 }, { 60, 16 }, { 1000, 1 }, { 1001, 0 }, { 2000, 0 }, { 0xFFFFFFFF, 0 } };
    for (const auto &c : cases) {
        EXPECT_EQ(SetFrameRate(display, c.rate), 1);
        EXPECT_EQ(display.frameTimeMs, c.frameTimeMs) << "rate " << c.rate;
    }
}

// A rate of 0 is outside the interface: refused, the period stays.
TEST_F(FramePacingTest, ARateOfZeroIsRefused)
{
    ASSERT_EQ(SetFrameRate(display, 30), 1);
    EXPECT_EQ(SetFrameRate(display, 0), 0);
    EXPECT_EQ(display.frameTimeMs, 33u);
}

// Frames are at least the period apart, with and without surfaces (the wait comes before the
// checks), and a period of 0 makes no wait at all: one read to compare, one to store.
TEST_F(FramePacingTest, FramesAreAtLeastThePeriodApart)
{
    const struct {
        const char *name;
        uint32_t rate; // 0: no SetFrameRate call
        uint32_t period;
    } cases[] = {
        { "no SetFrameRate", 0, 4 },
        { "30 per second", 30, 33 },
        { "1000 per second", 1000, 1 },
        { "2000 per second", 2000, 0 },
    };
    for (bool surfaces : { false, true }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (surfaces ? ", surfaces" : ", no surfaces"));
            platform.clock.SetNow(1000);
            ASSERT_EQ(InitDisplay(display, Services(), nullptr), 1);
            if (surfaces) {
                ASSERT_EQ(SetVideoMode(display, 320, 200, 16), 1);
                ASSERT_EQ(CreateDisplaySurfaces(display, kGameFlags, nullptr, nullptr), 1);
            }
            if (c.rate) {
                ASSERT_EQ(SetFrameRate(display, c.rate), 1);
            }
            ASSERT_EQ(display.frameTimeMs, c.period);
            for (int frame = 0; frame < 5; ++frame) {
                const uint32_t previous = display.frameStart;
                const uint64_t reads = PresentAndCountReads();
                EXPECT_GE(display.frameStart - previous, c.period);
                if (frame > 0) {
                    // Right after the previous frame: exactly the wait, then the stored read; the
                    // processor sleeps through all but the last milliseconds.
                    EXPECT_LE(reads, std::min<uint32_t>(std::max<uint32_t>(c.period, 1), kPacingSpinMs + 1) + 1);
                    EXPECT_EQ(display.frameStart - previous, std::max<uint32_t>(c.period, 1) + 1);
                }
            }
        }
    }
}

// A frame that took 50 ms at a 33 ms period is presented at once, and the next one waits a full
// period from then: a late frame is not made up for.
TEST_F(FramePacingTest, ALateFrameIsNotMadeUpFor)
{
    platform.clock.SetNow(10000);
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(SetFrameRate(display, 30), 1);
    PresentFrame(display);
    const uint32_t start = display.frameStart;
    platform.clock.SetNow(start + 50); // the drawing took 50 ms
    EXPECT_EQ(PresentAndCountReads(), 2u) << "no wait";
    EXPECT_EQ(display.frameStart, start + 51);
    const uint32_t late = display.frameStart;
    EXPECT_LE(PresentAndCountReads(), kPacingSpinMs + 2) << "33 ms of waiting, mostly asleep";
    EXPECT_EQ(display.frameStart - late, 34u);
}

// Within one period before the millisecond counter wraps, the end of the period wraps to a small
// number and the clock is never below it: no pacing. Past the wrap, pacing resumes.
TEST_F(FramePacingTest, NoPacingWithinOnePeriodBeforeTheClockWraps)
{
    platform.clock.SetNow(0xFFFFFFF0);
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(SetFrameRate(display, 30), 1);
    ASSERT_EQ(display.frameStart, 0xFFFFFFF0u);
    platform.clock.SetNow(0xFFFFFFF1);
    EXPECT_EQ(PresentAndCountReads(), 2u);
    EXPECT_EQ(display.frameStart, 0xFFFFFFF2u);
    EXPECT_EQ(PresentAndCountReads(), 2u);
    EXPECT_EQ(display.frameStart, 0xFFFFFFF4u);
    // Once the clock has wrapped too, the wrapped end (0xFFFFFFF4 + 33 = 0x15) is ahead of it
    // again: reads 2 to 0x15 wait, one more is stored, and then frames are a period apart.
    platform.clock.SetNow(2);
    PresentFrame(display);
    EXPECT_EQ(display.frameStart, 0x16u);
    PresentFrame(display);
    EXPECT_EQ(display.frameStart, 0x16u + 34);
}

// The picture held after the match is paced like a presented frame and counted by the presenter.
TEST_F(FramePacingTest, AHeldFrameIsPacedAndCounted)
{
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(SetFrameRate(display, 30), 1);
    PresentFrame(display);
    const uint64_t shown = platform.presenter.FrameCount();
    const uint32_t previous = display.frameStart;
    HoldFrame(display);
    EXPECT_EQ(display.frameStart - previous, 34u);
    EXPECT_EQ(platform.presenter.FrameCount(), shown + 1);
}

TEST_F(FramePacingTest, PacingWithoutAClockDoesNothing)
{
    EXPECT_EQ(PresentFrame(display), 0);
    EXPECT_EQ(platform.clock.NowReads(), 0u);
}

// ShutdownDisplay keeps the clock: PresentFrame still paces, then refuses.
TEST_F(FramePacingTest, PacingGoesOnAfterShutdown)
{
    ASSERT_TRUE(SetUpDisplay());
    ASSERT_EQ(SetFrameRate(display, 100), 1);
    ShutdownDisplay(display);
    PresentFrame(display);
    const uint32_t previous = display.frameStart;
    PresentFrame(display);
    EXPECT_EQ(display.frameStart - previous, 11u);
}

} // namespace
} // namespace tarn
