// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/exit_codes.h"
#include "app/headless_run.h"
#include "app/key_recording.h"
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
#include "game/computer_player.h"
#include "net/data_checksum.h"
#if TARN_WITH_ONLINE
#include "net/enet_transport.h"
#endif
#include "net/host_address.h"
#include "net/online_match.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>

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
    for (int f = 0; f < 2; ++f) {
        const tarn::FighterKeys &keys = settings.keys[f];
        platformOptions.pads[f] = { static_cast<uint8_t>(keys.jump), static_cast<uint8_t>(keys.left),
            static_cast<uint8_t>(keys.right), static_cast<uint8_t>(keys.crouch), static_cast<uint8_t>(keys.attack1),
            static_cast<uint8_t>(keys.attack2) };
    }
    return tarn::MakeSdlPlatform(platformOptions);
#elif TARN_WITH_WEB
    (void)settings; // the page has its one size and the default keys
    return tarn::MakeWebPlatform(tarn::PlatformOptions {});
#else
    (void)settings;
    error = "this build has no screen backend; run with --headless";
    return nullptr;
#endif
}

// The demo is a replay of the recording that ships with the data.
constexpr const char *kDemoFile = "DEMO.KEYS";

// Recording, replay, the demo and the computer sit between the keyboard device and the game.
struct KeyRouting {
    tarn::KeyReplay replay;
    tarn::KeyRecorder recorder;
    std::optional<tarn::ReplayWithEscape> demo;
    std::optional<tarn::AnyKeyEndsAttract> attractKeys;
    std::optional<tarn::ComputerPlayer> computer;
    tarn::ComputerSettings computerSettings;

    bool Set(tarn::Shell &shell, tarn::Game &game, const tarn::Options &options, const std::string &dataDir,
        std::string &error)
    {
        std::string replayFile = options.replayFile;
        bool attract = false;
        if (options.demo) {
            std::error_code ec;
            const std::string demoFile = tarn::DataFilePath(dataDir, kDemoFile);
            // The computer fights itself when asked to, or when there is no recording to show.
            attract = (options.computer[0] && options.computer[1]) || !std::filesystem::is_regular_file(demoFile, ec);
            if (!attract)
                replayFile = demoFile;
        }
        const bool replaying = !replayFile.empty(), recording = !options.recordFile.empty();
        if (replaying && !replay.Load(replayFile, error))
            return false;
        SetRules(shell.rules, options, attract);
        if (replaying && replay.hasMatch)
            ApplyRecordedRules(shell.rules, replay.match, options.headless);
        tarn::RecordedMatch recorded = Recorded(shell.rules);
        if (recording && !recorder.Create(options.recordFile, error, shell.rules.rounded ? &recorded : nullptr))
            return false;
        const bool playing = computerSettings.plays[0] || computerSettings.plays[1];
        if (!replaying && !recording && !playing && !attract)
            return true;
        shell.keyWrapper = [this, &shell, &game, &options, replaying, recording, playing, attract](
                               tarn::KeyInput &keyboard) -> tarn::KeyInput & {
            tarn::KeyInput *source = &keyboard;
            if (attract)
                source = &attractKeys.emplace(keyboard);
            else if (options.demo)
                source = &demo.emplace(replay, keyboard);
            else if (replaying)
                source = &replay;
            if (playing) {
                // The computer presses its fighter's keys as the player's settings name them.
                computerSettings.keys = shell.fighterKeys;
                source = &computer.emplace(*source, game.state, game.progress, computerSettings);
            }
            if (!recording)
                return *source;
            recorder.Attach(*source);
            return recorder;
        };
        return true;
    }

    // The options' match: rounds wrap it when the computer plays, when more than one round is
    // asked for, and in attract mode; otherwise it is the classic match.
    void SetRules(tarn::MatchRules &rules, const tarn::Options &options, bool attract)
    {
        computerSettings.plays[0] = options.computer[0] || attract;
        computerSettings.plays[1] = options.computer[1] || attract;
        computerSettings.level[0] = options.level[0];
        computerSettings.level[1] = options.level[1];
        computerSettings.seed = options.seedGiven ? options.seed
            : options.headless                    ? 1
                                                  : static_cast<uint64_t>(std::time(nullptr));
        const bool anyComputer = computerSettings.plays[0] || computerSettings.plays[1];
        rules.rounded = anyComputer || options.rounds > 1;
        rules.rounds = options.rounds != 0 ? options.rounds : anyComputer ? 3 : 1;
        rules.computer[0] = computerSettings.plays[0];
        rules.computer[1] = computerSettings.plays[1];
        rules.attract = attract;
        rules.singleMatch = attract && options.headless;
    }

    // A replay plays the recorded match: its keys already hold the computer's presses.
    void ApplyRecordedRules(tarn::MatchRules &rules, const tarn::RecordedMatch &match, bool headless)
    {
        rules.rounded = true;
        rules.rounds = match.rounds;
        rules.computer[0] = match.computer[0];
        rules.computer[1] = match.computer[1];
        rules.attract = match.attract;
        rules.singleMatch = match.attract && headless;
        computerSettings = tarn::ComputerSettings {};
        computerSettings.seed = match.seed;
        computerSettings.level[0] = match.level[0];
        computerSettings.level[1] = match.level[1];
    }

    tarn::RecordedMatch Recorded(const tarn::MatchRules &rules) const
    {
        tarn::RecordedMatch match;
        match.rounds = rules.rounds;
        match.computer[0] = rules.computer[0];
        match.computer[1] = rules.computer[1];
        match.level[0] = computerSettings.level[0];
        match.level[1] = computerSettings.level[1];
        match.seed = computerSettings.seed;
        match.attract = rules.attract;
        return match;
    }
};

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

#if TARN_WITH_ONLINE
// The intro of an online match lasts this many frames on both machines (the local game waits for
// the music instead, whose timing two machines need not share).
constexpr uint32_t kOnlineStartFrame = 90;
constexpr uint32_t kHostWaitMs = 120000;
constexpr uint32_t kConnectWaitMs = 10000;
#endif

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

// Online play: the connection, the handshake, and the driver that plays the match's frames.
struct OnlineRouting {
#if TARN_WITH_ONLINE
    tarn::EnetTransport transport;
#endif
    std::optional<tarn::OnlineMatch> match;
    std::optional<tarn::OnlineReplay> recorded;
    // The exit status when Set fails: whose fault it was.
    int failure = tarn::kExitLocalError;

    bool Set(tarn::Shell &shell, const tarn::Options &options, const std::string &dataDir, std::string &error)
    {
        if (!options.replayFile.empty() && tarn::IsMatchRecord(options.replayFile)) {
            tarn::MatchRecord record;
            if (!tarn::LoadMatchRecord(options.replayFile, record, error))
                return false;
            shell.driver = &recorded.emplace(std::move(record));
            return true;
        }
        if (!options.Online())
            return true;
#if TARN_WITH_ONLINE
        tarn::HelloMessage mine;
        std::snprintf(mine.version, sizeof mine.version, "%s", TARN_VERSION);
        mine.dataChecksum = tarn::DataChecksum(dataDir);
        mine.startFrame = kOnlineStartFrame;
        if (options.host) {
            const uint16_t port = options.hostPort ? options.hostPort : tarn::kDefaultPort;
            std::fprintf(stderr, "tarnholme: waiting for an opponent on UDP port %u\n", port);
            if (!transport.Host(port, options.hostAddress, kHostWaitMs, error))
                return Failed();
        } else {
            std::string host;
            uint16_t port = 0;
            if (!tarn::ParseHostAndPort(options.join, host, port, error)
                || !transport.Join(host, port, kConnectWaitMs, error))
                return Failed();
        }
        tarn::HelloMessage theirs;
        if (!transport.Handshake(mine, theirs, kConnectWaitMs, error)) {
            transport.Disconnect(500);
            return Failed();
        }
        tarn::SessionConfig config;
        config.localFighter = options.host ? 0 : 1;
        config.inputDelay = options.inputDelay;
        config.startFrame = options.host ? mine.startFrame : theirs.startFrame;
        match.emplace(transport, config, options.headless && options.realTime);
        if (!options.recordFile.empty() && !match->Record(options.recordFile, TARN_VERSION, mine.dataChecksum, error))
            return false;
        std::fprintf(stderr, "tarnholme: connected; you are fighter %d\n", config.localFighter + 1);
        shell.driver = &*match;
        return true;
#else
        // A build without a network transport (the browser's) still replays online recordings.
        (void)dataDir;
        error = "this build has no online play";
        return false;
#endif
    }

#if TARN_WITH_ONLINE
    bool Failed()
    {
        const tarn::ConnectFailure why = transport.Failure();
        failure = why == tarn::ConnectFailure::Network ? tarn::kExitNetwork
            : why == tarn::ConnectFailure::Refused     ? tarn::kExitRefused
                                                       : tarn::kExitLocalError;
        return false;
    }
#endif

    // The exit status of a match that ran: the network's ending, or the shell's status.
    int MatchStatus(int shellStatus) const
    {
        if (shellStatus != tarn::kExitOk || !match)
            return shellStatus;
        return tarn::EndedByNetwork(match->Ended()) ? tarn::kExitNetwork : tarn::kExitOk;
    }

    // After the match: the recording is closed and the connection too; false when the recording
    // was lost.
    bool Finish(std::string &error)
    {
        if (!match)
            return true;
        std::fprintf(stderr, "tarnholme: %s\n", match->Figures().c_str());
#if TARN_WITH_ONLINE
        transport.Disconnect(1000);
#endif
        return match->Finish(error);
    }
};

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

    // In online play --record keeps the match's merged inputs, and --replay plays such a
    // recording again; key routing keeps the rest.
    OnlineRouting online;
    if (!online.Set(shell, options, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return online.failure;
    }
    tarn::Options keyOptions = options;
    if (shell.driver) {
        keyOptions.recordFile.clear();
        keyOptions.replayFile.clear();
    }
    KeyRouting routing;
    if (!routing.Set(shell, game, keyOptions, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return tarn::kExitBadCommandLine;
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
#if TARN_WITH_WEB
        // The page shows a virtual-time run as it goes.
        pageScreen = tarn::ShowOnPage(static_cast<tarn::HeadlessPlatform &>(*platform).presenter);
#endif
    }
    int result = online.MatchStatus(shell.Run());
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
    if (!routing.recorder.Finish(error) || !online.Finish(error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        result = result == tarn::kExitOk ? tarn::kExitLocalError : result;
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
