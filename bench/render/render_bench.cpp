// render_bench.cpp -- sprite blits per mode and clipping, fills per mode, and the collision test
#include "bench/render/bench_sprites.h"
#include "engine/image/run_length.h"
#include "engine/render/fill.h"
#include "engine/render/sprite_collision.h"
#include "engine/render/sprite_draw.h"
#include "platform/headless/headless_platform.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace tarn {
namespace {

// A 320 x 200 5-6-5 display on the headless backend with a bank of two figures.
struct Scene {
    HeadlessPlatform platform;
    DisplayState display;
    SpriteBank bank;

    Scene()
    {
        InitDisplay(display, { platform.clock, platform.presenter }, nullptr);
        SetVideoMode(display, 320, 200, 16);
        CreateDisplaySurfaces(display, 4, nullptr, nullptr);
        bench::LoadBenchBank(display, bank, { bench::MakeFigure(1), bench::MakeFigure(2) }, "render");
        BeginDrawing(display);
    }
};

Scene &TheScene()
{
    static Scene scene;
    return scene;
}

// Where: 0 fully visible, 1 cut on the left, 2 on the right, 3 at the top and bottom.
constexpr int kPlaces[4][2] = { { 128, 52 }, { -20, 52 }, { 276, 52 }, { 128, 150 } };

void BM_DrawFrame(benchmark::State &state)
{
    Scene &scene = TheScene();
    const uint8_t effect = static_cast<uint8_t>(state.range(0));
    const int *place = kPlaces[state.range(1)];
    for (auto _ : state) {
        DrawFrame(scene.display, scene.bank, 0, place[0], place[1], effect);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
// Effects: opaque, three-quarter, half, quarter (full brightness), and opaque darkened to level 5.
BENCHMARK(BM_DrawFrame)->ArgsProduct({ { 0x00, 0x10, 0x20, 0x30, 0x05 }, { 0, 1, 2, 3 } });

void BM_FillRect(benchmark::State &state)
{
    Scene &scene = TheScene();
    const uint8_t effect = static_cast<uint8_t>(state.range(0));
    for (auto _ : state) {
        FillRect(scene.display, 11, 20, 100, 40, effect, 0x7BEF);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 100 * 40);
}
BENCHMARK(BM_FillRect)->Arg(0x00)->Arg(0x10)->Arg(0x20)->Arg(0x30)->Arg(0x05);

// Collision cases: the two figures at offsets that hit in their first rows, hit only in their
// last rows (feet), miss by the boxes, and miss inside overlapping boxes.
struct CollisionCase {
    int xB, yB;
};
constexpr CollisionCase kCollisionCases[] = {
    { 4, -90 }, // hit early: B's feet on A's head (A's first rows)
    { 0, 90 }, // hit late: B's head on A's feet (the last common rows)
    { 200, 0 }, // miss after the box test
    { 50, -80 }, // miss inside the box: B's left leg beside A's head
};

void BM_Collides(benchmark::State &state)
{
    Scene &scene = TheScene();
    const CollisionCase &c = kCollisionCases[state.range(0)];
    int result = 0;
    for (auto _ : state) {
        result = FramesCollide(scene.display, scene.bank, 0, 100, 100, 1, 100 + c.xB, 100 + c.yB, scene.bank);
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(result ? "hit" : "miss");
}
BENCHMARK(BM_Collides)->DenseRange(0, 3);

// The slow way for comparison: both frames decoded to masks, then tested pixel by pixel.
void DecodeMask(const SpriteFrame &frame, std::vector<uint8_t> &mask)
{
    mask.assign(size_t { frame.width } * frame.height, 0);
    const uint8_t *p = frame.pixels;
    size_t cell = 0;
    while (cell < mask.size()) {
        cell += ReadRunCount(p);
        if (cell >= mask.size())
            break;
        const uint32_t copy = ReadRunCount(p);
        for (uint32_t i = 0; i < copy; ++i)
            mask[cell++] = 1;
        p += copy * frame.cellBytes;
    }
}

void BM_CollidesByMasks(benchmark::State &state)
{
    Scene &scene = TheScene();
    const CollisionCase &c = kCollisionCases[state.range(0)];
    const SpriteFrame &a = *scene.bank.FindFrame(0);
    const SpriteFrame &b = *scene.bank.FindFrame(1);
    std::vector<uint8_t> maskA, maskB;
    int result = 0;
    for (auto _ : state) {
        DecodeMask(a, maskA);
        DecodeMask(b, maskB);
        result = 0;
        for (int y = 0; y < a.height && !result; ++y)
            for (int x = 0; x < a.width; ++x) {
                const int xb = x - c.xB, yb = y - c.yB;
                if (maskA[y * a.width + x] && xb >= 0 && yb >= 0 && xb < b.width && yb < b.height
                    && maskB[yb * b.width + xb]) {
                    result = 1;
                    break;
                }
            }
        benchmark::DoNotOptimize(result);
    }
    state.SetLabel(result ? "hit" : "miss");
}
BENCHMARK(BM_CollidesByMasks)->Arg(1);

} // namespace
} // namespace tarn
