// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/key_recording.h"
#include "app/options.h"
#include "app/shell.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#if TARN_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

#include "engine/music/sound_calls.h"

#include <cstdio>
#include <filesystem>
#include <optional>

namespace {

// The headless run's own controls: a frame limit that closes the window the way a player would,
// a screenshot of one frame (the last one is written after the run), and the sound played so far,
// kept when the limit is reached.
void ControlHeadlessRun(tarn::HeadlessPlatform &headless, const tarn::Options &options)
{
    headless.presenter.afterPresent = [&headless, options](uint64_t count) {
        if (count == options.screenshotFrame && !headless.presenter.WriteScreenshot(options.screenshotFile))
            std::fprintf(stderr, "tarnholme: cannot write screenshot '%s'\n", options.screenshotFile.c_str());
        if (count == options.frames) {
            headless.audio->Stop();
            headless.window.PostMessage({ tarn::Msg::Close, 0, 0 });
        }
    };
}

std::unique_ptr<tarn::Platform> MakePlatform(const tarn::Options &options, std::string &error)
{
    if (options.headless) {
        auto headless = std::make_unique<tarn::HeadlessPlatform>();
        // Kept sound grows by 10 MB a simulated minute: keep it only when it is to be written.
        headless->audio->keepPlayed = !options.audioOut.empty();
        if (!options.keysFile.empty() && !headless->keyboard.script.Load(options.keysFile, error))
            return nullptr;
        ControlHeadlessRun(*headless, options);
        return headless;
    }
#if TARN_WITH_SDL
    tarn::PlatformOptions platformOptions;
    platformOptions.windowed = options.windowed;
    return tarn::MakeSdlPlatform(platformOptions);
#else
    error = "this build has no screen backend; run with --headless";
    return nullptr;
#endif
}

// The demo is a replay of the recording that ships with the data.
constexpr const char *kDemoFile = "DEMO.KEYS";

// Recording, replay and the demo sit between the keyboard device and the game.
struct KeyRouting {
    tarn::KeyReplay replay;
    tarn::KeyRecorder recorder;
    std::optional<tarn::ReplayWithEscape> demo;

    bool Set(tarn::Shell &shell, const tarn::Options &options, const std::string &dataDir, std::string &error)
    {
        std::string replayFile = options.replayFile;
        if (options.demo) {
            replayFile = tarn::DataFilePath(dataDir, kDemoFile);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(replayFile, ec)) {
                error = "no demo recording in " + dataDir;
                return false;
            }
        }
        const bool replaying = !replayFile.empty(), recording = !options.recordFile.empty();
        if (replaying && !replay.Load(replayFile, error))
            return false;
        if (recording && !recorder.Create(options.recordFile, error))
            return false;
        if (replaying || recording) {
            shell.keyWrapper = [this, &options, replaying, recording](tarn::KeyInput &keyboard) -> tarn::KeyInput & {
                tarn::KeyInput *source = &keyboard;
                if (options.demo)
                    source = &demo.emplace(replay, keyboard);
                else if (replaying)
                    source = &replay;
                if (!recording)
                    return *source;
                recorder.Attach(*source);
                return recorder;
            };
        }
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    tarn::Options options;
    std::string error;
    if (!tarn::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "tarnholme: %s (try 'tarnholme --help')\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(tarn::UsageText(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("tarnholme %s\n", TARN_VERSION);
        return 0;
    }
    std::unique_ptr<tarn::Platform> platform = MakePlatform(options, error);
    if (!platform) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return 2;
    }
    tarn::Game game;
    const std::string dataDir = tarn::ResolveDataDir(options, TARN_BUILD_DATA_DIR);
    tarn::Shell shell(*platform, game, dataDir);
    KeyRouting routing;
    if (!routing.Set(shell, options, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return 2;
    }
    const int result = shell.Run();
    if (!options.headless)
        return result;
    auto &headless = static_cast<tarn::HeadlessPlatform &>(*platform);
    const bool lastFrameWanted = !options.screenshotFile.empty() && options.screenshotFrame == 0;
    if (lastFrameWanted && !headless.presenter.WriteScreenshot(options.screenshotFile)) {
        std::fprintf(stderr, "tarnholme: cannot write screenshot '%s'\n", options.screenshotFile.c_str());
        return result == 0 ? 1 : result;
    }
    if (!options.audioOut.empty()) {
        if (!headless.audio->WriteWav(options.audioOut)) {
            std::fprintf(stderr, "tarnholme: cannot write '%s'\n", options.audioOut.c_str());
            return result == 0 ? 1 : result;
        }
    }
    return result;
}
