// spr_fuzzer.cpp -- loads a sprite bank and its palette file, then draws and collides every frame
//
// Input: a little-endian u32 n, then n bytes of .SPR file, then the .PAL file (the rest). Both are
// written into a folder of this process (in memory under /dev/shm where there is one, as a disk
// folder made writing the files the slowest part of a run) and loaded as a bank would be, on a
// 320 x 200 5-6-5 headless display. A bank may name either file as its picture; pictures are
// held to the fuzz targets' size.
#include "engine/image/sprite_bank.h"
#include "engine/render/fill.h"
#include "engine/render/sprite_collision.h"
#include "engine/render/sprite_draw.h"
#include "fuzz/fuzz_limits.h"
#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

struct Fixture {
    tarn::HeadlessPlatform platform;
    tarn::DisplayState display;
    std::string folder;

    Fixture()
    {
        tarn::InitDisplay(display, { platform.clock, platform.presenter }, nullptr);
        tarn::SetVideoMode(display, 320, 200, 16);
        tarn::CreateDisplaySurfaces(display, 4, nullptr, nullptr);
        char inMemory[] = "/dev/shm/spr_fuzz_XXXXXX";
        char onDisk[] = "/tmp/spr_fuzz_XXXXXX";
        const char *made = mkdtemp(inMemory);
        if (!made)
            made = mkdtemp(onDisk);
        folder = made ? std::string(made) + "/" : "/tmp/";
    }
    ~Fixture()
    {
        std::remove((folder + "FUZZ.SPR").c_str());
        std::remove((folder + "FUZZ.PAL").c_str());
        rmdir(folder.c_str());
    }
};

void WriteFile(const std::string &path, const uint8_t *data, size_t size)
{
    if (std::FILE *out = std::fopen(path.c_str(), "wb")) {
        if (size)
            std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Fixture fixture;
    if (size < 4)
        return 0;
    const size_t sprSize
        = std::min<size_t>(data[0] | data[1] << 8 | data[2] << 16 | size_t { data[3] } << 24, size - 4);
    WriteFile(fixture.folder + "FUZZ.SPR", data + 4, sprSize);
    WriteFile(fixture.folder + "FUZZ.PAL", data + 4 + sprSize, size - 4 - sprSize);

    tarn::DisplayState &display = fixture.display;
    tarn::SpriteBank bank;
    bank.Load(display, (fixture.folder + "FUZZ.SPR").c_str(), tarn::fuzz::kMaxPicturePixels);
    const uint32_t frames = std::min<uint32_t>(bank.frameCount, 64);
    const int places[][2] = { { 10, 10 }, { -5, -7 }, { 300, 190 }, { 160, -50 } };
    for (uint32_t f = 0; f < frames; ++f)
        for (const auto &p : places)
            for (const uint8_t effect : { 0x00, 0x15, 0x27, 0x39, 0x1C, 0x01 })
                DrawFrame(display, bank, f, p[0], p[1], effect);
    for (uint32_t a = 0; a < frames; ++a)
        for (uint32_t b = 0; b < frames; ++b) {
            FramesCollide(display, bank, a, 10, 10, b, 12, 13, bank);
            FramesCollide(display, bank, a, 0, 0, b, -3, 2, bank, 1, 2, 3, 0);
        }
    tarn::FillRect(display, -3, 5, 9, 7, data[0], 0xFFFF);
    tarn::EndDrawing(display);
    return 0;
}
