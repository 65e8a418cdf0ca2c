// blit_peers.cpp -- DrawFrame next to SDL's RLE colour-keyed blit of the same sprite, in one run
#include "bench/render/bench_sprites.h"
#include "engine/render/sprite_draw.h"
#include "platform/headless/headless_platform.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

using namespace tarn;

constexpr int kRepeats = 25;
constexpr int kBlits = 4000;

// This thread's processor time in seconds: time the scheduler gives other processes on the
// shared machine is not counted.
double ThreadSeconds()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds per call of `draw`, one run of kBlits calls.
template <typename Draw> double TimeRun(Draw draw)
{
    const double start = ThreadSeconds();
    for (int i = 0; i < kBlits; ++i)
        draw();
    return (ThreadSeconds() - start) / kBlits;
}

// The fastest of kRepeats runs of each, the two taking turns so that a busy moment of the machine
// slows both alike.
template <typename Ours, typename Peer> void TimeBoth(Ours ours, Peer peer, double &oursSeconds, double &peerSeconds)
{
    oursSeconds = peerSeconds = 1e9;
    for (int r = 0; r < kRepeats; ++r) {
        oursSeconds = std::min(oursSeconds, TimeRun(ours));
        peerSeconds = std::min(peerSeconds, TimeRun(peer));
    }
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main()
{
    HeadlessPlatform platform;
    DisplayState display;
    InitDisplay(display, { platform.clock, platform.presenter }, nullptr);
    SetVideoMode(display, 320, 200, 16);
    CreateDisplaySurfaces(display, 4, nullptr, nullptr);
    const SprFrameSpec figure = bench::MakeFigure(1);
    SpriteBank bank;
    bench::LoadBenchBank(display, bank, { figure }, "peers");
    const ColourTable *table = bank.colourTables ? bank.colourTables[0].get() : nullptr;
    if (!table) {
        std::fprintf(stderr, "blit_peers: the bench bank did not load: %s\n", DescribeSpriteBankError(bank.error));
        return 1;
    }

    // The same figure as an SDL surface: the colour table's pixels, the key where transparent.
    const uint16_t key = 0xF81F;
    SDL_Surface *dest = SDL_CreateRGBSurfaceWithFormat(0, 320, 200, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface *sprite
        = SDL_CreateRGBSurfaceWithFormat(0, bench::kFigureWidth, bench::kFigureHeight, 16, SDL_PIXELFORMAT_RGB565);
    if (!dest || !sprite) {
        std::fprintf(stderr, "blit_peers: %s\n", SDL_GetError());
        return 1;
    }
    for (int y = 0; y < bench::kFigureHeight; ++y) {
        auto *row = reinterpret_cast<uint16_t *>(static_cast<uint8_t *>(sprite->pixels) + y * sprite->pitch);
        for (int x = 0; x < bench::kFigureWidth; ++x) {
            const int cell = figure.cells[y * bench::kFigureWidth + x];
            row[x] = cell < 0 ? key : table->entries[cell];
        }
    }
    SDL_SetColorKey(sprite, SDL_TRUE, key);
    SDL_SetSurfaceRLE(sprite, 1);

    const struct {
        const char *name;
        int x, y;
    } places[] = { { "visible", 128, 52 }, { "left", -20, 52 }, { "right", 276, 52 }, { "top", 128, -40 },
        { "bottom", 128, 150 } };
    const struct {
        const char *name;
        uint8_t effect;
    } modes[] = { { "opaque", 0x00 }, { "three-quarter", 0x10 }, { "half", 0x20 }, { "quarter", 0x30 } };

    const auto transparent = std::count(figure.cells.begin(), figure.cells.end(), kTransparent);
    std::printf("figure %d x %d, %d %% transparent\n", bench::kFigureWidth, bench::kFigureHeight,
        static_cast<int>(100 * transparent / static_cast<long>(figure.cells.size())));
    std::printf("%-24s %12s %12s %8s\n", "case", "ours_s", "peer_s", "speedup");
    std::vector<double> opaque, blends;
    BeginDrawing(display);
    double ours = 0, peer = 0;
    for (const auto &place : places) {
        // SDL's blit of the same sprite at the same place, opaque: the reference speed for all modes.
        auto peerBlit = [&] {
            SDL_Rect at { place.x, place.y, 0, 0 };
            SDL_BlitSurface(sprite, nullptr, dest, &at);
        };
        // The same pixels on both sides before timing.
        std::memset(dest->pixels, 0, static_cast<size_t>(dest->pitch) * dest->h);
        peerBlit();
        for (int y = 0; y < 200; ++y)
            std::memset(display.lockPointer + y * display.lockPitch, 0, 640);
        DrawFrame(display, bank, 0, place.x, place.y, 0);
        for (int y = 0; y < 200; ++y)
            if (std::memcmp(display.lockPointer + y * display.lockPitch,
                    static_cast<uint8_t *>(dest->pixels) + y * dest->pitch, 640)
                != 0) {
                std::fprintf(stderr, "blit_peers: %s: the pictures differ in row %d\n", place.name, y);
                return 1;
            }
        // Warm both up (caches, the processor's clock) before the first timing of this place.
        TimeBoth([&] { DrawFrame(display, bank, 0, place.x, place.y, 0); }, peerBlit, ours, peer);
        for (const auto &mode : modes) {
            TimeBoth([&] { DrawFrame(display, bank, 0, place.x, place.y, mode.effect); }, peerBlit, ours, peer);
            char name[64];
            std::snprintf(name, sizeof name, "%s-%s", mode.name, place.name);
            std::printf("%-24s %12.3e %12.3e %8.2f\n", name, ours, peer, peer / ours);
            (mode.effect == 0 ? opaque : blends).push_back(peer / ours);
        }
    }
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(dest);
    std::vector<double> all = opaque;
    all.insert(all.end(), blends.begin(), blends.end());
    std::printf("speedup vs SDL: opaque %.2f, blend modes %.2f (medians of %zu and %zu cases, blend modes against "
                "SDL's opaque blit)\n",
        Median(opaque), Median(blends), opaque.size(), blends.size());
    std::printf("all %zu cases: median %.2f (target 1.60), slowest %.2f (target 1.10)\n", all.size(), Median(all),
        *std::min_element(all.begin(), all.end()));
    return 0;
}
