// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/key_recording.h"
#include "app/options.h"
#include "app/shell.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#if TARN_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

#include <cstdio>

namespace {

// The headless run's own controls: a frame limit that closes the window the way a player would,
// a screenshot of one frame, and the sound played so far, kept when the limit is reached.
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

// Recording and replay sit between the keyboard device and the game.
struct KeyRouting {
    tarn::KeyReplay replay;
    tarn::KeyRecorder recorder;

    bool Set(tarn::Shell &shell, const tarn::Options &options, std::string &error)
    {
        const bool replaying = !options.replayFile.empty(), recording = !options.recordFile.empty();
        if (replaying && !replay.Load(options.replayFile, error))
            return false;
        if (recording && !recorder.Create(options.recordFile, error))
            return false;
        if (replaying || recording) {
            shell.keyWrapper = [this, replaying, recording](tarn::KeyInput &keyboard) -> tarn::KeyInput & {
                tarn::KeyInput &source = replaying ? static_cast<tarn::KeyInput &>(replay) : keyboard;
                if (!recording)
                    return source;
                recorder.Attach(source);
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
    tarn::Shell shell(*platform, game, tarn::ResolveDataDir(options, TARN_BUILD_DATA_DIR));
    KeyRouting routing;
    if (!routing.Set(shell, options, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return 2;
    }
    const int result = shell.Run();
    if (!options.audioOut.empty() && options.headless) {
        auto &headless = static_cast<tarn::HeadlessPlatform &>(*platform);
        if (!headless.audio->WriteWav(options.audioOut)) {
            std::fprintf(stderr, "tarnholme: cannot write '%s'\n", options.audioOut.c_str());
            return result == 0 ? 1 : result;
        }
    }
    return result;
}
