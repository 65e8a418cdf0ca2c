// main.cpp -- xmplay: plays, renders or describes a FastTracker 2 module
#include "engine/music/xm_loader.h"
#include "engine/sound/mixer.h"
#include "platform/standard_output.h"
#include "platform/terminal.h"
#include "tools/xmplay/live_controls.h"
#include "tools/xmplay/live_player.h"
#include "tools/xmplay/module_file.h"
#include "tools/xmplay/module_info.h"
#include "tools/xmplay/render.h"
#include "tools/xmplay/xmplay_options.h"
#if TARN_WITH_SDL
#include "tools/xmplay/device_plugin.h"
#endif

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Info(const tarn::XmplayOptions &options)
{
    std::vector<uint8_t> block(64);
    // The mixer runs 16-bit stereo at kInfoRate and is handed the 64-byte block above with its
    // size. It is only used to play the song through and measure its length.
    tarn::Mixer mixer(tarn::MIXER_16BIT | tarn::MIXER_STEREO, tarn::kInfoRate, 0, block.data(), 64);
    tarn::XmModule module;
    std::string refusal;
    if (!tarn::LoadModuleFile(options.module, module, refusal)) {
        std::fprintf(stderr, "xmplay: %s\n", refusal.c_str());
        return 1;
    }
    // Playing changes only the playback state: the description is read afterwards from the same
    // record.
    const uint64_t limit = static_cast<uint64_t>(tarn::kLongestSongSeconds * tarn::kInfoRate);
    const tarn::SongLength length = tarn::PlayToEnd(mixer, module, 1, limit);
    const std::string text = options.json ? tarn::DescribeModuleJson(options.module, module, length)
                                          : tarn::DescribeModule(options.module, module, length);
    std::fputs(text.c_str(), stdout);
    tarn::XmFree(module);
    return 0;
}

int Render(const tarn::XmplayOptions &options)
{
    const tarn::RenderSettings settings { options.rate, options.mono, options.eightBit, options.loops,
        options.seconds };
    // 101 lies above any percentage of done within total, so the first report always draws the
    // bar.
    uint32_t shownPercent = 101;
    tarn::RenderProgress progress;
    if (tarn::IsTerminal(stderr)) {
        // A progress callback is set only when stderr is a terminal, so redirected output gets no
        // carriage-return redraws. The bar is redrawn only when the whole percentage changes.
        progress = [&shownPercent](uint64_t done, uint64_t total) {
            const uint32_t percent = total ? static_cast<uint32_t>(done * 100 / total) : 0;
            if (percent == shownPercent)
                return;
            shownPercent = percent;
            std::fprintf(stderr, "\r%s", tarn::ProgressBar(done, total, 40).c_str());
        };
    }
    const tarn::RenderResult result = tarn::RenderToWav(options.module, options.wavOut, settings, progress);
    // The newline ends the bar's line only when a bar was drawn.
    if (progress)
        std::fputc('\n', stderr);
    if (!result.ok) {
        std::fprintf(stderr, "xmplay: %s\n", result.error.c_str());
        return 1;
    }
    // The duration is frames divided by the rate: 88200 frames at 44100 Hz print as 2.000 s.
    std::printf("%s: %llu frames, %.3f s at %u Hz, %s %s\n", options.wavOut.c_str(),
        static_cast<unsigned long long>(result.frames), double(result.frames) / options.rate, options.rate,
        options.eightBit ? "8-bit" : "16-bit", options.mono ? "mono" : "stereo");
    return 0;
}

int Play(const tarn::XmplayOptions &options)
{
    // A refused module is named before any device is asked for.
    std::string refusal;
    if (!tarn::CheckModule(options.module, refusal)) {
        std::fprintf(stderr, "xmplay: %s\n", refusal.c_str());
        return 1;
    }
#if TARN_WITH_SDL
    // SDL and the libraries it brings are loaded only here: a render or --info starts without them.
    std::unique_ptr<tarn::Platform> platform = tarn::LoadDevicePlugin(TARN_XMPLAY_PLUGIN_DIR, refusal);
    if (!platform) {
        std::fprintf(stderr, "xmplay: the audio device cannot be loaded: %s\n", refusal.c_str());
        return 1;
    }
    // The status line is rewritten in place, so it goes to stdout only when stdout is a terminal.
    tarn::LiveSettings settings { options.loops, options.seconds, nullptr };
    if (tarn::IsTerminal(stdout))
        settings.status = stdout;
    return tarn::PlayLive(platform->Audio(), platform->GetSystem(), options.module, settings);
#else
    std::fprintf(stderr, "xmplay: this build has no audio device; use --render OUT.wav\n");
    return 1;
#endif
}

int Run(int argc, char **argv)
{
    tarn::XmplayOptions options;
    std::string error;
    // argv[0], the program's own name, is left out of the options.
    if (!tarn::ParseXmplayOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::fprintf(stderr, "xmplay: %s (try 'xmplay --help')\n", error.c_str());
        // Exit codes: 2 for bad options, 1 for a refused module or device, 0 otherwise.
        return 2;
    }
    if (options.help) {
        std::fputs(tarn::XmplayUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("xmplay %s\n", TARN_VERSION);
        return 0;
    }
    switch (options.mode) {
    case tarn::XmplayMode::Info:
        return Info(options);
    case tarn::XmplayMode::Render:
        return Render(options);
    // Any mode other than Info and Render plays the module live.
    default:
        return Play(options);
    }
}

} // namespace

// What --info, --help and a render's summary wrote is checked to have reached standard output.
int main(int argc, char **argv) { return tarn::FinishStandardOutput("xmplay", Run(argc, argv)); }
