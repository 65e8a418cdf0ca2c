// loudness_test.cpp -- the generated music and effects use the headroom: the shipped demo's match
// peaks between -3 and -1 dBFS and never clips
#include "app/key_recording.h"
#include "app/shell.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace tarn {
namespace {

TEST(Loudness, TheDemoMatchPeaksJustBelowFullScale)
{
    const std::string dataDir = std::string(TARN_BINARY_DIR) + "/data";
    // The test is skipped rather than failed when the generated data has not been built.
    if (!std::filesystem::exists(dataDir + "/DEMO.KEYS"))
        GTEST_SKIP() << "no generated game data in " << dataDir;
    HeadlessPlatform platform;
    // keepPlayed makes the headless audio hold every byte it played, so Played() can return the
    // match's whole output.
    platform.audio->keepPlayed = true;
    Game game;
    KeyReplay replay;
    std::string error;
    ASSERT_TRUE(replay.Load(dataDir + "/DEMO.KEYS", error)) << error;
    Shell shell(platform, game, dataDir);
    shell.keyWrapper = [&replay](KeyInput &) -> KeyInput & { return replay; };
    ASSERT_EQ(shell.Run(), 0);

    const std::vector<uint8_t> played = platform.audio->Played();
    int peak = 0;
    size_t atFullScale = 0;
    // Bytes are read in pairs as signed 16-bit little-endian samples. A trailing odd byte is
    // ignored.
    for (size_t i = 0; i + 1 < played.size(); i += 2) {
        const int v = static_cast<int16_t>(played[i] | (played[i + 1] << 8));
        peak = std::max(peak, std::abs(v));
        // Any sample at the int16 extremes counts as clipped.
        atFullScale += v >= 32767 || v <= -32768;
    }
    // -3 dBFS is a peak of about 23197, and -1 dBFS is about 29205. A silent run gives log10(0),
    // which is minus infinity, and that fails the lower check.
    const double dbfs = 20 * std::log10(peak / 32768.0);
    EXPECT_GE(dbfs, -3.0);
    EXPECT_LE(dbfs, -1.0);
    EXPECT_EQ(atFullScale, 0u) << "no sample clipped";
}

} // namespace
} // namespace tarn
