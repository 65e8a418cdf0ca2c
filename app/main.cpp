// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/exit_codes.h"
#include "app/front_end.h"
#include "app/headless_run.h"
#include "app/key_setup.h"
#include "app/lobby_connector.h"
#include "app/match_assembly.h"
#include "app/online_wait.h"
#include "app/options.h"
#include "app/settings.h"
#include "app/shell.h"
#include "platform/executable_path.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#include "platform/standard_output.h"
#if TARN_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif
#if TARN_WITH_WEB
#include "platform/web/web_headless_view.h"
#include "platform/web/web_platform.h"
#endif

#include "engine/music/sound_calls.h"
#include "game/frame_data.h"
#include "net/host_address.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <system_error>

namespace {

std::unique_ptr<tarn::Platform> MakePlatform(
    const tarn::Options &options, const tarn::Settings &settings, std::string &error)
{
    if (options.headless) {
        auto headless = std::make_unique<tarn::HeadlessPlatform>();
        // Kept sound grows by 10 MB a simulated minute: keep it only when it is to be written.
        headless->audio->keepPlayed = !options.audioOut.empty();
        if (!options.keysFile.empty() && !headless->keyboard.script.Load(options.keysFile, error))
            return nullptr;
        return headless;
    }
#if TARN_WITH_SDL
    tarn::PlatformOptions platformOptions;
    platformOptions.windowed = !settings.fullscreen;
    platformOptions.scale = settings.scale;
    for (int f = 0; f < 2; ++f)
        platformOptions.pads[f] = tarn::PadCodesOf(settings.keys[f]);
    return tarn::MakeSdlPlatform(platformOptions);
#elif TARN_WITH_WEB
    // The page has its one size; its pads and touch controls play the fighters' keys.
    tarn::PlatformOptions platformOptions;
    for (int f = 0; f < 2; ++f)
        platformOptions.pads[f] = tarn::PadCodesOf(settings.keys[f]);
    return tarn::MakeWebPlatform(platformOptions);
#else
    (void)settings;
    error = "this build has no screen backend; run with --headless";
    return nullptr;
#endif
}

// The player's own settings file; a headless run reads one only when given, so that tests and
// replays stay exact on every machine.
std::string SettingsPath(const tarn::Options &options)
{
    if (!options.settingsFile.empty())
        return options.settingsFile;
    if (options.headless)
        return "";
    return tarn::DefaultSettingsPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

// The addresses of --join and --host are checked with the rest of the command line, before
// anything starts.
bool CheckOnlineAddresses(const tarn::Options &options, std::string &error)
{
    std::string host;
    uint16_t port = 0;
    if (!options.join.empty())
        return tarn::ParseHostAndPort(options.join, host, port, error);
    return !options.host || options.hostAddress.empty() || tarn::CheckHostAddress(options.hostAddress, "--host", error);
}

// An online match with a window shows its wait there; a headless one connects before its first
// frame.
bool ShowsTheWait(const tarn::MatchSetup &setup) { return setup.Online() && !setup.headless; }

// The front end opens with --menu, or when the player's settings say `start = menu` and the
// command line asks for no particular match.
bool StartsOnTheMenu(const tarn::Options &options, const tarn::Settings &settings)
{
    if (options.menu)
        return true;
    const bool matchAsked = options.AnyComputer() || options.rounds != 0 || options.Online()
        || !options.replayFile.empty() || options.demo || !options.watch.empty();
    return settings.startMenu && !matchAsked;
}

int Run(int argc, char **argv)
{
    tarn::Options options;
    std::string error;
    if (!tarn::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)
        || !CheckOnlineAddresses(options, error)) {
        std::fprintf(stderr, "tarnholme: %s (try 'tarnholme --help')\n", error.c_str());
        return tarn::kExitBadCommandLine;
    }
    if (options.help) {
        std::fputs(tarn::UsageText(), stdout);
        return tarn::kExitOk;
    }
    if (options.frameData) {
        std::fputs(tarn::FormatFrameDataTable(tarn::MeasureFrameData()).c_str(), stdout);
        return tarn::kExitOk;
    }
    if (options.version) {
        std::printf("tarnholme %s\n", TARN_VERSION);
        return tarn::kExitOk;
    }
    const std::string settingsPath = SettingsPath(options);
    tarn::Settings settings;
    if (!settingsPath.empty()) {
        std::vector<std::string> messages;
        tarn::LoadSettingsFile(settingsPath, settings, messages);
        for (const std::string &message : messages)
            std::fprintf(stderr, "tarnholme: %s\n", message.c_str());
    }
    tarn::ApplyOptions(options, settings);
    std::unique_ptr<tarn::Platform> platform = MakePlatform(options, settings, error);
    if (!platform) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return tarn::kExitBadCommandLine;
    }
    tarn::Game game;
    // An installed program reads the data installed beside it; one run from its build folder reads
    // what the build generated.
    const std::string exeDir = tarn::ExecutableDir();
    const std::string installedData
        = exeDir.empty() ? "" : (std::filesystem::path(exeDir) / TARN_INSTALLED_DATA_DIR).lexically_normal().string();
    const std::string dataDir = tarn::ResolveDataDir(options, { installedData, TARN_BUILD_DATA_DIR });
    tarn::Shell shell(*platform, game, dataDir);
    for (int f = 0; f < 2; ++f)
        shell.fighterKeys[f] = settings.keys[f];
    shell.musicVolume.store(settings.musicVolume);
    shell.effectsVolume = settings.effectsVolume;
    shell.fullscreen = settings.fullscreen;

    // The match is described once and assembled in one place: online play (or an online
    // recording) drives its own frames; otherwise the keys each fighter reads are routed. With the
    // front end, the menus describe each match in turn.
    const uint64_t clockSeed = static_cast<uint64_t>(std::time(nullptr));
    tarn::MatchAssembly match;
    tarn::MatchSetup setup;
    tarn::OnlineStart onlineStart;
    std::optional<tarn::FrontEnd> frontEnd;
    if (StartsOnTheMenu(options, settings)) {
        shell.windowTitle = tarn::kFrontEndWindowTitle;
        frontEnd.emplace(shell, game, *platform, dataDir, options, clockSeed);
        frontEnd->settingsPath = settingsPath;
        frontEnd->settings = settings;
#if TARN_WITH_WEB
        frontEnd->canQuit = false; // a page is left by the browser
        frontEnd->windowOptions = false;
#endif
        shell.gameThreadBody = [&frontEnd](tarn::KeyInput &keyboard) { frontEnd->Run(keyboard); };
    } else {
        std::error_code ec;
        const bool demoRecorded = std::filesystem::is_regular_file(tarn::DataFilePath(dataDir, tarn::kDemoFile), ec);
        if (!tarn::MatchFromOptions(options, demoRecorded, clockSeed, setup, error)) {
            std::fprintf(stderr, "tarnholme: %s (try 'tarnholme --help')\n", error.c_str());
            return tarn::kExitBadCommandLine;
        }
        tarn::ApplyLobbySettings(settings, setup);
        if (ShowsTheWait(setup)) {
            // The window opens at once and shows the wait; an address that cannot be listened on
            // or joined is said before it opens.
            if (!match.StartOnline(setup, dataDir, error)) {
                std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
                return match.ConnectFailureStatus();
            }
            shell.gameThreadBody = [&](tarn::KeyInput &keyboard) {
                tarn::PlayOnlineOnScreen(shell, game, *platform, dataDir, match, setup, keyboard, onlineStart);
            };
        } else if (!match.ConnectOnline(setup, shell, dataDir, error)) {
            std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
            return match.ConnectFailureStatus();
        }
        if (!match.RouteKeys(setup, shell, game, dataDir, error)) {
            std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
            return tarn::kExitBadCommandLine;
        }
    }
#if TARN_WITH_WEB
    std::unique_ptr<tarn::WebPresenter> pageScreen;
#endif
    std::optional<tarn::HeadlessRun> headlessRun;
    if (options.headless) {
        headlessRun.emplace(static_cast<tarn::HeadlessPlatform &>(*platform), options);
        headlessRun->game = &game;
        if (!headlessRun->Start(shell.stopRequested, error)) {
            std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
            return tarn::kExitLocalError;
        }
        if (frontEnd) {
            auto &headless = static_cast<tarn::HeadlessPlatform &>(*platform);
            // The front end leaves once the script has nothing more to say and it was read.
            frontEnd->keysRunOut = [&headless] {
                const auto &changes = headless.keyboard.script.Changes();
                return changes.empty() || changes.back().frame + 1 < headless.presenter.FrameCount();
            };
            frontEnd->framesShown = [&headless] { return headless.presenter.FrameCount(); };
        }
#if TARN_WITH_WEB
        // The page shows a virtual-time run as it goes.
        pageScreen = tarn::ShowOnPage(static_cast<tarn::HeadlessPlatform &>(*platform).presenter);
#endif
    }
    int result = match.MatchStatus(shell.Run());
    if (onlineStart.end == tarn::OnlineWaitEnd::Failed) {
        std::fprintf(stderr, "tarnholme: %s\n", onlineStart.error.c_str());
        result = match.ConnectFailureStatus();
    }
    if (onlineStart.end == tarn::OnlineWaitEnd::Cancelled)
        std::fprintf(stderr, "tarnholme: %s\n", "the wait for the other machine was cancelled: no match was played");
    // What the player changed while playing (F11, the volume keys) is kept for the next start.
    if (!settingsPath.empty() && !options.headless) {
        tarn::Settings played = settings;
        played.musicVolume = shell.musicVolume.load();
        played.fullscreen = shell.fullscreen;
        if (!tarn::SaveChangedSettings(settingsPath, settings, played, error))
            std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
    }
    // Files the user asked for are checked to their end: one that was lost is named, with the
    // reason, and the run fails.
    if (!match.Finish(error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        result = result == tarn::kExitOk ? tarn::kExitLocalError : result;
    }
    for (const std::string &failure : frontEnd ? frontEnd->failures : std::vector<std::string> {}) {
        std::fprintf(stderr, "tarnholme: %s\n", failure.c_str());
        result = result == 0 ? 1 : result;
    }
    if (!headlessRun)
        return result;
    if (!headlessRun->Finish())
        result = result == tarn::kExitOk ? tarn::kExitLocalError : result;
    const auto &headless = static_cast<tarn::HeadlessPlatform &>(*platform);
    std::fprintf(stderr, "tarnholme: %s\n", tarn::HeadlessRun::Summary(game, headless.presenter.FrameCount()).c_str());
    return result;
}

} // namespace

// Standard output (--help, --version) is checked as the files are.
int main(int argc, char **argv) { return tarn::FinishStandardOutput("tarnholme", Run(argc, argv)); }
