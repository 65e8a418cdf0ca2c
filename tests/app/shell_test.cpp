// shell_test.cpp -- start-up and exit order, the window procedure and the quit road
#include "app/shell.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>

namespace tarn {
namespace {

// Members are built in declaration order, so the headless platform and the game exist before the
// shell that is given references to them, and are destroyed after it. Every test gets a fresh set
// of all three.
struct ShellFixture : ::testing::Test {
    HeadlessPlatform platform;
    Game game;
    Shell shell { platform, game, "." };

    // Looks for an exact entry in the fake system's call log. Entries hold the call name and its
    // arguments, such as "SetScreenSaverActive 0" or "ShowCursor 1 -> 0", so the whole string must
    // match.
    bool Called(const std::string &call) const
    {
        // `auto` drops any reference, so this is a local copy and begin and end come from the same
        // container.
        const auto calls = platform.system.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
};

TEST_F(ShellFixture, KeyDownPushesTheTableCodes)
{
    InputContext context;
    // WindowProcedure pushes codes into the shell's keyboard device, so each test that reads the
    // ring installs one over a local InputContext first.
    shell.keyboard = std::make_unique<KeyboardDevice>(context);
    // The table is in push order. `kVkF1 + 8` yields 22, eight past F1's 14, and `kVkF12 - 1`
    // yields 24. Codes 7 to 13, 23 and 27 are not produced by any key here.
    const struct {
        uint32_t virtualKey;
        uint8_t code;
    } table[] = { { kVkInsert, 1 }, { kVkDelete, 2 }, { kVkPrior, 3 }, { kVkNext, 4 }, { kVkHome, 5 }, { kVkEnd, 6 },
        { kVkF1, 14 }, { kVkF1 + 8, 22 }, { kVkF12 - 1, 24 }, { kVkF12, 25 }, { kVkUp, 26 }, { kVkLeft, 28 },
        { kVkRight, 29 }, { kVkDown, 30 } };
    // Each message carries lParam 1. For F10 that value would choose showing the cursor, but these
    // keys only feed the ring.
    for (const auto &entry : table)
        shell.WindowProcedure({ Msg::KeyDown, entry.virtualKey, 1 });
    // Keys outside the table push nothing; F10 pushes nothing either.
    shell.WindowProcedure({ Msg::KeyDown, 'A', 1 });
    shell.WindowProcedure({ Msg::KeyDown, kVkF10, 1 });
    // The count equals the table size, which shows that neither 'A' nor F10 added an entry.
    ASSERT_EQ(shell.keyboard->count, std::size(table));
    for (size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(shell.keyboard->charRing[i], table[i].code) << "virtual key " << table[i].virtualKey;
}

// Runs every 8-bit key value through the translation. Each result must be 0 or lie in 1..6,
// 14..22, 24..26 or 28..30, the same gaps the table above leaves.
TEST_F(ShellFixture, CodesOutsideTheTableAreNeverProduced)
{
    for (uint32_t vk = 0; vk < 256; ++vk) {
        const uint8_t code = TranslateVirtualKey(vk);
        EXPECT_TRUE(code == 0 || (code <= 6) || (code >= 14 && code <= 22) || code == 24 || code == 25 || code == 26
            || (code >= 28 && code <= 30))
            << "virtual key " << vk << " gives " << int(code);
    }
}

// The lParam chooses the direction: nonzero shows the cursor and zero hides it. One show call
// takes the count from -3 to 0, so showing repeats until the count reaches 0. Hiding then goes 0
// to -1 and -1 to -2, one step per call once the count is already negative.
TEST_F(ShellFixture, F10ShowsTheCursorWithANonZeroLParamAndHidesItWithZero)
{
    platform.system.cursorCount = -3;
    shell.WindowProcedure({ Msg::KeyDown, kVkF10, 1 });
    EXPECT_EQ(platform.system.cursorCount, 0);
    shell.WindowProcedure({ Msg::KeyDown, kVkF10, 0 });
    EXPECT_EQ(platform.system.cursorCount, -1);
    // Each call shows or hides at least once, even when the count is already there.
    shell.WindowProcedure({ Msg::KeyDown, kVkF10, 0 });
    EXPECT_EQ(platform.system.cursorCount, -2);
}

TEST_F(ShellFixture, CharMessagesPushTheLowByte)
{
    InputContext context;
    shell.keyboard = std::make_unique<KeyboardDevice>(context);
    // 0x141 does not fit in a byte, and only its low byte, 0x41, reaches the ring.
    shell.WindowProcedure({ Msg::Char, 0x141, 0 });
    ASSERT_EQ(shell.keyboard->count, 1u);
    EXPECT_EQ(shell.keyboard->charRing[0], 0x41);
}

TEST_F(ShellFixture, CloseLeadsToDestroyThenQuit)
{
    // Close is not handled to the end at once. It queues Destroy on the window, and handling that
    // Destroy queues Quit, which is what ends the message loop.
    shell.WindowProcedure({ Msg::Close, 0, 0 });
    const WindowMessage destroy = platform.window.WaitMessage();
    EXPECT_EQ(destroy.message, Msg::Destroy);
    shell.WindowProcedure(destroy);
    EXPECT_EQ(platform.window.WaitMessage().message, Msg::Quit);
}

TEST_F(ShellFixture, EscapeEndsTheProgramAndTheExitUndoesTheStartUp)
{
    // Escape is scripted for step 5 of the keyboard script, so at least five frames are presented
    // before Run returns 0.
    platform.keyboard.script.Add(5, kDikEscape, true);
    platform.system.screenSaverActive = true;
    platform.system.cursorCount = -1;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(platform.windowTitle, "COOL WINDOWS PROGRAM");
    EXPECT_EQ(platform.windowClass, "TARNHOLME GAME");
    EXPECT_GE(platform.presenter.FrameCount(), 5u);
    // The whole log is compared, so no system call may appear besides these five. The saver was
    // reported active, so it is switched off at start-up and back on at exit. The cursor count
    // starts at -1, so the exit's single show brings it to 0.
    const auto calls = platform.system.Calls();
    // The sound streaming thread asks for its priority while the game starts.
    const std::vector<std::string> expected { "GetScreenSaverActive", "SetScreenSaverActive 0", "RaiseThreadPriority",
        "SetScreenSaverActive 1", "ShowCursor 1 -> 0" };
    EXPECT_EQ(calls, expected);
    // The exit releases the keyboard device and the input driver and leaves mouseLock free.
    // try_lock succeeds only if no one still holds it.
    EXPECT_EQ(shell.keyboard, nullptr);
    EXPECT_EQ(shell.inputContext.keyboardDriver, nullptr);
    ASSERT_TRUE(shell.mouseLock.try_lock());
    shell.mouseLock.unlock();
}

// Without any data file the game still runs its loop: nothing but the health bars is drawn, at 30
// frames per second of the headless clock, and the display is shut down when it ends.
TEST_F(ShellFixture, TheGameLoopRunsWithoutDataAndPacesItsFrames)
{
    // Escape on step 10 gives exactly ten frames. Ten frames have nine gaps, and at 30 frames per
    // second each gap is about 33 ms, hence the 9 × 33 lower bound on the headless clock.
    platform.keyboard.script.Add(10, kDikEscape, true);
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_EQ(platform.presenter.FrameCount(), 10u);
    EXPECT_GE(platform.clock.Peek(), 9u * 33u);
    const HeadlessPresenter::Frame frame = platform.presenter.LastFrame();
    ASSERT_EQ(frame.width, 320);
    ASSERT_EQ(frame.height, 200);
    // Green in bits 5..10 (0x07E0) means a 5-6-5 frame. In that layout 0xF800 is pure red and
    // 0x001F pure blue.
    EXPECT_EQ(frame.greenMask, 0x07E0u);
    EXPECT_EQ(frame.PixelAt(31, 31), 0xF800u) << "fighter 1's bar, full health";
    EXPECT_EQ(frame.PixelAt(289, 44), 0x001Fu) << "fighter 2's bar, full health";
    EXPECT_EQ(frame.PixelAt(10, 10), 0u) << "no scene without its bank";
    // A null device and a count of -1 are the state ShutdownDisplay leaves behind.
    EXPECT_EQ(game.display.device, nullptr);
    EXPECT_EQ(game.display.backBufferCount, -1);
}

// F12 pushes its code and writes the frame on screen as the next free tarnholme-NNNN.bmp.
TEST_F(ShellFixture, F12WritesAScreenshotAndPushesItsCode)
{
    // The process id in the folder name keeps parallel test runs apart. The folder is removed
    // first in case an earlier run left files in it.
    const std::filesystem::path folder
        = std::filesystem::temp_directory_path() / ("tarn-shell-f12-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    shell.screenshotDir = folder.string();
    InputContext context;
    shell.keyboard = std::make_unique<KeyboardDevice>(context);

    // This press comes before any frame was presented. No file is written, but the code is still
    // pushed, as the count of 3 below shows.
    shell.WindowProcedure({ Msg::KeyDown, kVkF12, 1 });
    EXPECT_FALSE(std::filesystem::exists(folder / "tarnholme-0000.bmp")) << "no frame yet";
    const uint16_t pixels[4] = { 0xF800, 0x07E0, 0x001F, 0xFFFF };
    // A 2 × 2 frame of 16-bit pixels with a 4-byte pitch. The next two presses write 0000 and then
    // 0001, the next free number each time.
    platform.presenter.Present({ reinterpret_cast<const uint8_t *>(pixels), 2, 2, 4 });
    shell.WindowProcedure({ Msg::KeyDown, kVkF12, 1 });
    shell.WindowProcedure({ Msg::KeyDown, kVkF12, 1 });
    EXPECT_TRUE(std::filesystem::exists(folder / "tarnholme-0000.bmp"));
    EXPECT_TRUE(std::filesystem::exists(folder / "tarnholme-0001.bmp"));
    // 54 header bytes plus two rows of 8 bytes each for the two-pixel-wide image.
    EXPECT_EQ(std::filesystem::file_size(folder / "tarnholme-0001.bmp"), 54u + 2 * 8);
    ASSERT_EQ(shell.keyboard->count, 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shell.keyboard->charRing[i], 25);
    std::filesystem::remove_all(folder);
}

// The volume starts at 32. Add and OemPlus raise it by kVolumeStep, and Subtract and OemMinus
// lower it. Twenty raises clamp at kMaxMusicVolume and thirty lowers clamp at 0. The single raise
// that follows lands on exactly kVolumeStep, so the floor is 0 itself.
TEST_F(ShellFixture, VolumeKeysStepTheMusicVolumeWithinItsRange)
{
    const struct {
        uint32_t virtualKey;
        int presses;
        int32_t volume;
    } steps[] = {
        { kVkAdd, 1, 32 + kVolumeStep },
        { kVkOemPlus, 20, kMaxMusicVolume },
        { kVkSubtract, 2, kMaxMusicVolume - 2 * kVolumeStep },
        { kVkOemMinus, 30, 0 },
        { kVkOemPlus, 1, kVolumeStep },
    };
    for (const auto &step : steps) {
        for (int i = 0; i < step.presses; ++i)
            shell.WindowProcedure({ Msg::KeyDown, step.virtualKey, 1 });
        // musicVolume is atomic, so it is read with load().
        EXPECT_EQ(shell.musicVolume.load(), step.volume) << step.virtualKey;
    }
}

// The headless window cannot switch: the setting stays what the screen shows.
TEST_F(ShellFixture, F11KeepsTheScreenSettingWhenTheWindowCannotSwitch)
{
    shell.WindowProcedure({ Msg::KeyDown, kVkF11, 1 });
    // The flag started true and is still true after the key.
    EXPECT_TRUE(shell.fullscreen);
}

TEST_F(ShellFixture, ScreenSaverThatWasOffIsLeftAlone)
{
    // Each pass builds its own platform, game and shell, so the fixture's objects play no part. A
    // saver reported off and a failed query both lead to no SetScreenSaverActive call at all.
    // `rfind(prefix, 0) == 0` is a starts-with test.
    for (bool queryFails : { false, true }) {
        HeadlessPlatform p;
        p.system.screenSaverQueryFails = queryFails;
        p.keyboard.script.Add(1, kDikEscape, true);
        Game g;
        Shell s(p, g, ".");
        EXPECT_EQ(s.Run(), 0);
        const auto calls = p.system.Calls();
        EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                      [](const std::string &c) { return c.rfind("SetScreenSaverActive", 0) == 0; }),
            0)
            << "query fails: " << queryFails;
    }
}

// A close from outside stops the game loop and joins the game thread before the exit steps.
TEST_F(ShellFixture, CloseFromOutsideStopsTheGameThreadFirst)
{
    int result = -1;
    // Run blocks, so it goes on its own thread. The loop below waits for three presented frames so
    // that the game loop is surely running when the Close arrives.
    std::thread main([&] { result = shell.Run(); });
    while (platform.presenter.FrameCount() < 3)
        std::this_thread::yield();
    platform.window.PostMessage({ Msg::Close, 0, 0 });
    main.join();
    EXPECT_EQ(result, 0);
    // stopRequested being set and the keyboard being gone after join show that both the stop and
    // the exit steps happened.
    EXPECT_TRUE(shell.stopRequested.load());
    EXPECT_EQ(shell.keyboard, nullptr);
}

TEST_F(ShellFixture, SystemKeysAreDropped)
{
    platform.keyboard.script.Add(1000000, kDikEscape, true); // never reached
    std::thread main([&] { shell.Run(); });
    // SysKeyDown goes through the same window queue. If it were handled like KeyDown, F10 with
    // lParam 0 would log "ShowCursor 0 -> -1", which is the entry checked below.
    platform.window.PostMessage({ Msg::SysKeyDown, 115 /* F4 */, 1 });
    platform.window.PostMessage({ Msg::SysKeyDown, kVkF10, 0 }); // would hide the cursor
    platform.window.PostMessage({ Msg::Close, 0, 0 });
    main.join();
    EXPECT_FALSE(Called("ShowCursor 0 -> -1"));
}

TEST_F(ShellFixture, ProcessorWithoutTimeStampCounterShowsTheMessageAndExitsWithZero)
{
    // Without a time stamp counter, Run shows the error and returns 0 before the screen saver is
    // queried and before any frame.
    platform.system.hasTimeStampCounter = false;
    EXPECT_EQ(shell.Run(), 0);
    EXPECT_TRUE(Called("ShowError Error in processor type: This program requires a Pentium processor or higher"));
    EXPECT_FALSE(Called("GetScreenSaverActive"));
    EXPECT_EQ(platform.presenter.FrameCount(), 0u);
}

TEST_F(ShellFixture, NoWindowMeansExitCodeOneAndNoGame)
{
    // When window creation fails, Run returns 1 with an empty system log, so the window is made
    // before any system call.
    platform.failCreateWindow = true;
    EXPECT_EQ(shell.Run(), 1);
    EXPECT_TRUE(platform.system.Calls().empty());
    EXPECT_EQ(platform.presenter.FrameCount(), 0u);
}

} // namespace
} // namespace tarn
