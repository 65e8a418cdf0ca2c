// display_bench.cpp -- CopyBlocks8 next to memcpy of the same bytes, and PresentFrame unpaced
#include "engine/display/display.h"
#include "platform/headless/headless_platform.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace tarn {
namespace {

constexpr uint32_t kWidth = 320;
constexpr uint32_t kHeight = 200;
constexpr size_t kFrameBytes = kWidth * kHeight * 2;

// A 320 x 200 x 2 frame as the processor copy moves it: 80 blocks a row, 200 rows, no skips.
void BM_CopyBlocks8Frame(benchmark::State &state)
{
    std::vector<uint8_t> source(kFrameBytes, 0x5A), dest(kFrameBytes);
    for (auto _ : state) {
        CopyBlocks8(0, 0, kWidth * 2 / 8, kHeight, source.data(), dest.data());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_CopyBlocks8Frame);

// The same frame with a 648-byte source pitch (8 bytes of skip a row): rows one at a time.
void BM_CopyBlocks8FrameWithSkips(benchmark::State &state)
{
    const size_t sourcePitch = kWidth * 2 + 8;
    std::vector<uint8_t> source(sourcePitch * kHeight, 0x5A), dest(kFrameBytes);
    for (auto _ : state) {
        CopyBlocks8(8, 0, kWidth * 2 / 8, kHeight, source.data(), dest.data());
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_CopyBlocks8FrameWithSkips);

void BM_MemcpyFrame(benchmark::State &state)
{
    std::vector<uint8_t> source(kFrameBytes, 0x5A), dest(kFrameBytes);
    for (auto _ : state) {
        std::memcpy(dest.data(), source.data(), kFrameBytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kFrameBytes));
}
BENCHMARK(BM_MemcpyFrame);

// A presenter that takes the frame and does nothing with it: PresentFrame's own cost.
class NullPresenter final : public Presenter {
public:
    void Present(const FrameView &frame) override { benchmark::DoNotOptimize(frame.pixels); }
    bool LayoutForDepth(uint32_t bitsPerPixel, PixelLayout &layout) override
    {
        layout = kLayout565;
        return bitsPerPixel == 16;
    }
    bool WriteScreenshot(const std::string &, std::string &) override { return false; }
};

// PresentFrame of a drawn 320 x 200 x 16 frame by each method (argument 0 flip, 1 blit, 2 copy),
// with no pacing (2000 frames per second gives a period of 0); argument 1 says whether the frame
// goes to the headless presenter (which copies it) or to one that only takes it.
void BM_PresentFrame(benchmark::State &state)
{
    HeadlessPlatform platform;
    NullPresenter nullPresenter;
    Presenter &presenter = state.range(1) ? static_cast<Presenter &>(platform.presenter) : nullPresenter;
    DisplayState display;
    InitDisplay(display, { platform.clock, presenter }, nullptr);
    SetVideoMode(display, kWidth, kHeight, 16);
    CreateDisplaySurfaces(display, DISPLAY_SYSTEM_MEMORY, nullptr, nullptr);
    SetFrameRate(display, 2000);
    display.presentMethod = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        uint8_t *memory = nullptr;
        int32_t pitch = 0;
        GetDrawingMemory(display, memory, pitch); // the frame's one lock, as a drawn frame has
        benchmark::DoNotOptimize(PresentFrame(display));
    }
    ShutdownDisplay(display);
}
BENCHMARK(BM_PresentFrame)->ArgNames({ "method", "headless" })->ArgsProduct({ { 0, 1, 2 }, { 0, 1 } });

} // namespace
} // namespace tarn
