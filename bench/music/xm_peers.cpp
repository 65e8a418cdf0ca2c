// xm_peers.cpp -- each corpus module rendered for 60 s of 44100 Hz 16-bit stereo by our mixer,
// libxmp and libopenmpt (linear interpolation), timed side by side
#include "bench/music/xm_render.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// 60 × 44100 = 2,646,000 frames per render.
constexpr uint64_t kFrames = 60ull * tarn::kRenderRate;
constexpr int kRepeats = 3; // the best of three runs counts

// Gives the fastest of three runs, or -1 as soon as a run reports that the module did not load.
double BestSeconds(const std::function<bool()> &render)
{
    // The large start value makes the first run's time the best so far.
    double best = 1e30;
    for (int i = 0; i < kRepeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!render())
            return -1;
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

bool RenderOurs(const std::vector<uint8_t> &file)
{
    uint64_t checksum = 0;
    // The checksum is thrown away, because only the load result and the time matter here.
    return tarn::RenderModule(file, kFrames, checksum);
}

bool RenderXmp(const std::vector<uint8_t> &file)
{
    xmp_context context = xmp_create_context();
    // On a failed load the context is freed before returning.
    if (xmp_load_module_from_memory(context, file.data(), long(file.size())) != 0) {
        xmp_free_context(context);
        return false;
    }
    xmp_start_player(context, int(tarn::kRenderRate), 0);
    // The interpolation is set to linear so that it matches the other two renderers.
    xmp_set_player(context, XMP_PLAYER_INTERP, XMP_INTERP_LINEAR);
    // One block of interleaved stereo is 2756 × 2 samples; xmp_play_buffer is given its size in
    // bytes, 11024.
    std::vector<int16_t> buffer(tarn::kRenderBlockFrames * 2);
    // Whole blocks are rendered, as in RenderModule: 2,646,000 / 2756 is just above 960, so each
    // renderer renders 961 blocks, or 2,648,516 frames.
    for (uint64_t done = 0; done < kFrames; done += tarn::kRenderBlockFrames)
        xmp_play_buffer(context, buffer.data(), int(buffer.size() * sizeof(int16_t)), 0);
    xmp_end_player(context);
    xmp_release_module(context);
    xmp_free_context(context);
    return true;
}

bool RenderOpenmpt(const std::vector<uint8_t> &file)
{
    // The module is created from memory with every logging and error callback left null.
    openmpt_module *module = openmpt_module_create_from_memory2(
        file.data(), file.size(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!module)
        return false;
    openmpt_module_set_render_param(module, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 2); // linear
    openmpt_module_set_repeat_count(module, -1); // play on past the song's end, as ours does
    std::vector<int16_t> buffer(tarn::kRenderBlockFrames * 2);
    // This is the same block count as for libxmp and ours.
    for (uint64_t done = 0; done < kFrames; done += tarn::kRenderBlockFrames)
        openmpt_module_read_interleaved_stereo(
            module, int32_t(tarn::kRenderRate), tarn::kRenderBlockFrames, buffer.data());
    openmpt_module_destroy(module);
    return true;
}

// Returns 0 for no values; for an even count it returns the mean of the two middle values.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : (n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2);
}

} // namespace

int main()
{
    const std::vector<std::string> modules = tarn::CorpusModules();
    if (modules.empty()) {
        std::fprintf(stderr, "no XM corpus under %s/xm\n", TARN_CORPUS_DIR);
        return 1;
    }
    std::vector<double> vsXmp, vsOpenmpt;
    std::printf("%-60s %9s %9s %8s\n", "case", "ours_s", "peer_s", "speedup");
    for (const std::string &path : modules) {
        // The file is read once, so all three players time the same bytes.
        const std::vector<uint8_t> file = tarn::ReadWholeFile(path);
        const double ours = BestSeconds([&] { return RenderOurs(file); });
        const double xmp = BestSeconds([&] { return RenderXmp(file); });
        const double openmpt = BestSeconds([&] { return RenderOpenmpt(file); });
        // A module that fails in any player is left out of both lists, so every ratio compares the
        // same modules.
        if (ours <= 0 || xmp <= 0 || openmpt <= 0) {
            std::printf("%-50s does not load in every player\n", std::filesystem::path(path).stem().c_str());
            continue;
        }
        // Each ratio is peer time over ours, so a ratio above 1 means ours is faster.
        vsXmp.push_back(xmp / ours);
        vsOpenmpt.push_back(openmpt / ours);
        const std::string name = std::filesystem::path(path).stem().string();
        std::printf("%-60s %9.4f %9.4f %8.2f\n", (name + "/libxmp").c_str(), ours, xmp, xmp / ours);
        std::printf("%-60s %9.4f %9.4f %8.2f\n", (name + "/libopenmpt").c_str(), ours, openmpt, openmpt / ours);
    }
    // The smallest ratio marks the module where ours gains least.
    std::printf("slowest case: %.2f vs libxmp, %.2f vs libopenmpt\n", *std::min_element(vsXmp.begin(), vsXmp.end()),
        *std::min_element(vsOpenmpt.begin(), vsOpenmpt.end()));
    std::printf("speedup vs libxmp: %.2f (median of %zu cases)\n", Median(vsXmp), vsXmp.size());
    std::printf("speedup vs libopenmpt: %.2f (median of %zu cases)\n", Median(vsOpenmpt), vsOpenmpt.size());
    return 0;
}
