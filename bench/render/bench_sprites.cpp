// bench_sprites.cpp -- a deterministic figure and a bank file for the render benchmarks
#include "bench/render/bench_sprites.h"

#include <cstdio>
#include <filesystem>

namespace tarn::bench {

// Each cell's colour depends on how many pseudo-random draws came before it, so the same seed
// always gives the same figure.
SprFrameSpec MakeFigure(uint32_t seed)
{
    SprFrameSpec frame;
    frame.type = 5;
    frame.width = kFigureWidth;
    frame.height = kFigureHeight;
    // Spreads small seeds apart before the generator starts; seed 0 starts it at 7.
    uint32_t state = seed * 2654435761u + 7;
    // A linear congruential step that returns the upper 16 bits of the new state.
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 16;
    };
    for (int y = 0; y < kFigureHeight; ++y) {
        // Half-widths of the shape in this row: head, shoulders and arms, legs.
        const int ragged = static_cast<int>(next() % 3);
        // ragged is drawn once per row before that row's cells; reordering these draws changes
        // every later cell.
        for (int x = 0; x < kFigureWidth; ++x) {
            const int dx = x - kFigureWidth / 2;
            bool opaque;
            // Rows 0..19 form a disc centred on row 10, and rows 20..57 a body with two-cell gaps
            // at dx -16..-15 and 15..16.
            if (y < 20)
                opaque = dx * dx + (y - 10) * (y - 10) < 120 + ragged * 6; // head
            else if (y < 58)
                opaque = (dx > -24 - ragged && dx < 24 + ragged) && !(dx > -17 && dx < -14) && !(dx > 14 && dx < 17);
            else
                opaque = (dx > -20 && dx < -3 + ragged) || (dx > 3 - ragged && dx < 20); // legs
            // Gives indexes 1..63: x=30, y=40 gives 1 + (10 + 8 + 0 or 1) % 63, which is 19 or 20.
            frame.cells.push_back(opaque ? static_cast<int>(1 + (x / 3 + y / 5 + next() % 2) % 63) : kTransparent);
        }
    }
    return frame;
}

std::vector<std::array<uint8_t, 3>> FigureColours()
{
    std::vector<std::array<uint8_t, 3>> colours(64);
    for (size_t i = 0; i < colours.size(); ++i)
        colours[i]
            = { static_cast<uint8_t>(40 + i * 3), static_cast<uint8_t>(255 - i * 4), static_cast<uint8_t>(i * 2) };
    return colours;
}

void LoadBenchBank(
    DisplayState &display, SpriteBank &bank, const std::vector<SprFrameSpec> &frames, const std::string &name)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("tarn_bench_" + name);
    std::error_code error;
    // A failure here is not reported; it shows up only when bank.Load fails.
    std::filesystem::create_directories(folder, error);
    auto write = [](const std::filesystem::path &path, const std::vector<uint8_t> &bytes) {
        if (std::FILE *out = std::fopen(path.string().c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
    };
    write(folder / "BENCH.SPR", WriteSpr(frames));
    write(folder / "BENCH.PAL", WritePal({ { true, FigureColours() } }));
    bank.Load(display, (folder / "BENCH.SPR").string().c_str());
}

} // namespace tarn::bench
