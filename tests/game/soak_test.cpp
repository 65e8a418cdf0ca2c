// soak_test.cpp -- an hour of simulated play: no allocation in the frame loop or the mixer, flat memory
#include "app/shell.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "tests/sound/allocation_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <unistd.h>

namespace tarn {
namespace {

constexpr uint64_t kFramesPerMinute = 30 * 60;
constexpr uint64_t kStartOfPlay = 240; // the generated theme's intro is over by then

// An hour at 30 frames per second, unless TARN_SOAK_FRAMES asks for another length (the thread
// sanitizer's build runs a shorter soak).
uint64_t SoakFrames()
{
    const char *text = std::getenv("TARN_SOAK_FRAMES");
    const uint64_t frames = text ? std::strtoull(text, nullptr, 10) : 0;
    return frames > 2 * kFramesPerMinute ? frames : 60 * kFramesPerMinute;
}

// The process's resident memory in kB, read without allocating (the reading happens inside the
// window in which allocations are counted).
long ResidentKilobytes()
{
    char text[4096];
    const int file = ::open("/proc/self/status", O_RDONLY);
    if (file < 0)
        return -1;
    const ssize_t length = ::read(file, text, sizeof text - 1);
    ::close(file);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    const char *line = std::strstr(text, "VmRSS:");
    return line ? std::strtol(line + 6, nullptr, 10) : -1;
}

// One round of the pattern that repeats for the whole run: fighter 2 steps back and fighter 1,
// at the left edge, walks on and scrolls the scene right, carrying fighter 2, up to the end of the
// range; then the mirror image towards the other end. Attacks come only when the two are at least
// 100 pixels apart, out of reach. Keys are held one after another, each for so many frames.
struct Hold {
    uint64_t frames;
    uint8_t code;
};
// clang-format off
constexpr Hold kRound[] = {
    { 60, kDikNumpad4 }, { 36, kDikA }, { 60, kDikNumpad4 }, { 36, kDikA }, { 60, kDikNumpad4 },
    { 42, kDikDelete },  // two kicks at nobody
    { 36, kDikNumpad6 }, { 60, kDikD }, { 36, kDikNumpad6 }, { 60, kDikD },
    { 46, kDikTab },     // two punches at nobody
    { 32, kDikW },       // a jump on the spot
};
// clang-format on

void ScriptRounds(KeyScript &script, uint64_t lastFrame)
{
    uint64_t frame = kStartOfPlay;
    while (frame < lastFrame) {
        for (const Hold &hold : kRound) {
            script.Add(frame, hold.code, true);
            script.Add(frame + hold.frames, hold.code, false);
            frame += hold.frames;
        }
    }
}

TEST(Soak, AnHourOfPlayAllocatesNothingAfterTheFirstMinuteAndKeepsItsMemory)
{
    const std::string dataDir = std::string(TARN_BINARY_DIR) + "/data";
    if (!std::filesystem::exists(dataDir + "/TEMA1.XM"))
        GTEST_SKIP() << "no generated game data in " << dataDir;
    const uint64_t frames = SoakFrames();
    HeadlessPlatform platform;
    platform.audio->keepPlayed = false;
    ScriptRounds(platform.keyboard.script, frames);
    Game game;

    // Watched on the game thread after each frame; nothing here allocates.
    long allocationsAtMinute = 0, allocationsAtEnd = 0, rssAtMinute = 0, rssAtEnd = 0;
    int32_t leftmostScroll = 0, rightmostScroll = -320, lowestHealth = 200;
    platform.presenter.afterPresent = [&](uint64_t count) {
        const GameState &state = game.state;
        leftmostScroll = std::min(leftmostScroll, state.scrollX);
        rightmostScroll = std::max(rightmostScroll, state.scrollX);
        lowestHealth = std::min({ lowestHealth, state.fighters[0].health, state.fighters[1].health });
        if (count == kFramesPerMinute) {
            allocationsAtMinute = test::AllocationCount();
            rssAtMinute = ResidentKilobytes();
        }
        if (count == frames) {
            allocationsAtEnd = test::AllocationCount();
            rssAtEnd = ResidentKilobytes();
            platform.keyboard.SetKey(kDikEscape, true);
        }
    };
    Shell shell(platform, game, dataDir);
    ASSERT_EQ(shell.Run(), 0);

    EXPECT_EQ(game.framesPlayed, frames);
    EXPECT_EQ(lowestHealth, 200) << "every attack was out of reach";
    EXPECT_LE(leftmostScroll, -300) << "the scene scrolled across its range";
    EXPECT_GE(rightmostScroll, -20) << "the scene scrolled across its range";
    if (test::CountsAllocations()) {
        EXPECT_EQ(allocationsAtEnd - allocationsAtMinute, 0) << "allocations in the frame loop or the mixer";
    }
    ASSERT_GT(rssAtMinute, 0);
    EXPECT_LE(rssAtEnd - rssAtMinute, 1024)
        << "resident memory grew from " << rssAtMinute << " kB to " << rssAtEnd << " kB";
}

} // namespace
} // namespace tarn
