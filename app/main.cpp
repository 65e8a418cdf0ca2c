// main.cpp -- the tarnholme program: options, the chosen backend, and the shell
#include "app/headless_run.h"
#include "app/key_recording.h"
#include "app/options.h"
#include "app/shell.h"
#include "platform/executable_path.h"
#include "platform/headless/headless_audio.h"
#include "platform/headless/headless_platform.h"
#if TARN_WITH_SDL
#include "platform/sdl/sdl_platform.h"
#endif

#include "engine/music/sound_calls.h"
#include "game/computer_player.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>

namespace {

std::unique_ptr<tarn::Platform> MakePlatform(const tarn::Options &options, std::string &error)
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
    platformOptions.windowed = options.windowed;
    return tarn::MakeSdlPlatform(platformOptions);
#else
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
        shell.keyWrapper = [this, &game, &options, replaying, recording, playing, attract](
                               tarn::KeyInput &keyboard) -> tarn::KeyInput & {
            tarn::KeyInput *source = &keyboard;
            if (attract)
                source = &attractKeys.emplace(keyboard);
            else if (options.demo)
                source = &demo.emplace(replay, keyboard);
            else if (replaying)
                source = &replay;
            if (playing)
                source = &computer.emplace(*source, game.state, game.progress, computerSettings);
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
    // An installed program reads the data installed beside it; one run from its build folder reads
    // what the build generated.
    const std::string exeDir = tarn::ExecutableDir();
    const std::string installedData
        = exeDir.empty() ? "" : (std::filesystem::path(exeDir) / TARN_INSTALLED_DATA_DIR).lexically_normal().string();
    const std::string dataDir = tarn::ResolveDataDir(options, { installedData, TARN_BUILD_DATA_DIR });
    tarn::Shell shell(*platform, game, dataDir);
    KeyRouting routing;
    if (!routing.Set(shell, game, options, dataDir, error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        return 2;
    }
    std::optional<tarn::HeadlessRun> headlessRun;
    if (options.headless) {
        headlessRun.emplace(static_cast<tarn::HeadlessPlatform &>(*platform), options);
        if (!headlessRun->Start(shell.stopRequested, error)) {
            std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
            return 1;
        }
    }
    int result = shell.Run();
    // Files the user asked for are checked to their end: one that was lost is named, with the
    // reason, and the run fails.
    if (!routing.recorder.Finish(error)) {
        std::fprintf(stderr, "tarnholme: %s\n", error.c_str());
        result = result == 0 ? 1 : result;
    }
    if (!headlessRun)
        return result;
    if (!headlessRun->Finish())
        result = result == 0 ? 1 : result;
    const auto &headless = static_cast<tarn::HeadlessPlatform &>(*platform);
    std::fprintf(stderr, "tarnholme: %s\n", tarn::HeadlessRun::Summary(game, headless.presenter.FrameCount()).c_str());
    return result;
}
