// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/options.h"
#include "app/shell.h"
#include "platform/headless/headless_platform.h"
#if TARN_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

#include <cstdio>

namespace {

std::unique_ptr<tarn::Platform> MakePlatform(const tarn::Options &options, std::string &error)
{
    if (options.headless) {
        auto headless = std::make_unique<tarn::HeadlessPlatform>();
        if (!options.keysFile.empty() && !headless->keyboard.script.Load(options.keysFile, error))
            return nullptr;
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
    return shell.Run();
}
