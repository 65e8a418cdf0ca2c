// game_frame_bench.cpp -- one frame of the match with the generated data, without the pacing wait
#include "app/key_recording.h"
#include "app/shell.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <vector>

namespace tarn {
namespace {

constexpr size_t kTimedFrames = 1000;
// A frame period of 0: PresentFrame reads the clock once and goes on.
constexpr uint32_t kUnpaced = 2000;

// The whole game through the shell on the headless backend, driven by the demo fight (both
// fighters walk, jump and strike; blows land, effects play, the music runs). The intro is played
// paced, as it needs the music to move on; from the first frame with keys the pacing is turned off
// and the time from one shown frame to the next is taken for 1,000 frames: the keys, the scene
// and both fighters drawn, the strikes with their sounds and collision tests, the bars, and
// PresentFrame's unlock and hand-over.
void BM_GameFrame(benchmark::State &state)
{
    const std::string dataDir = TARN_DATA_DIR;
    if (!std::filesystem::exists(dataDir + "/DEMO.KEYS")) {
        state.SkipWithError("no generated game data");
        return;
    }
    std::vector<double> frameMs;
    frameMs.reserve(kTimedFrames);
    for (auto _ : state) {
        HeadlessPlatform platform;
        platform.audio->keepPlayed = false;
        Game game;
        KeyReplay replay;
        std::string error;
        if (!replay.Load(dataDir + "/DEMO.KEYS", error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        // The first frame with keys turns the pacing off; from the next one on, frames are timed.
        std::chrono::steady_clock::time_point last;
        bool timing = false;
        platform.presenter.afterPresent = [&](uint64_t) {
            const auto now = std::chrono::steady_clock::now();
            if (timing)
                frameMs.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            else if (game.state.inputEnabled) {
                SetFrameRate(game.display, kUnpaced);
                timing = true;
            }
            if (frameMs.size() == kTimedFrames)
                platform.keyboard.SetKey(kDikEscape, true);
            last = std::chrono::steady_clock::now();
        };
        Shell shell(platform, game, dataDir);
        std::optional<ReplayWithEscape> demo;
        shell.keyWrapper = [&](KeyInput &keyboard) -> KeyInput & { return demo.emplace(replay, keyboard); };
        shell.Run();
    }
    if (frameMs.size() < kTimedFrames) {
        state.SkipWithError("the demo ended before 1,000 frames were timed");
        return;
    }
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["median_frame_ms"] = frameMs[frameMs.size() / 2];
    state.counters["p90_frame_ms"] = frameMs[frameMs.size() * 9 / 10];
    state.counters["max_frame_ms"] = frameMs.back();
}
BENCHMARK(BM_GameFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tarn
