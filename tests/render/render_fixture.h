// render_fixture.h -- a headless display with a sprite bank written by the test, for the render tests
#pragma once

#include "engine/image/sprite_bank.h"
#include "tests/display/display_fixture.h"
#include "tests/image/bank_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarn::test {

struct RenderFixture : DisplayFixture {
    SpriteBank bank;
    std::string folder;

    // Sets up the 320 x 200 display in `layout`, writes the bank (and palette file) in a folder
    // named after the test and loads it.
    void LoadBank(const PixelLayout &layout, const std::vector<SprFrameSpec> &frames,
        const std::vector<PaletteSpec> &palettes, const std::string &suffix = "")
    {
        platform.presenter.sixteenBitLayout = layout;
        ASSERT_TRUE(SetUpDisplay());
        folder = BankFolder(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + suffix);
        WriteBytes(folder + "TEST.SPR", WriteSpr(frames));
        if (!palettes.empty())
            WriteBytes(folder + "TEST.PAL", WritePal(palettes));
        bank.Load(display, (folder + "TEST.SPR").c_str());
        ASSERT_EQ(bank.refusedFrames, 0u);
    }

    // The 16-bit pixel at (x, y) of the drawing surface, locking it when it is not.
    uint16_t Pixel(int x, int y)
    {
        uint8_t *memory = nullptr;
        int32_t pitch = 0;
        if (!GetDrawingMemory(display, memory, pitch))
            return 0xDEAD;
        uint16_t value;
        std::memcpy(&value, memory + static_cast<ptrdiff_t>(y) * pitch + 2 * x, 2);
        return value;
    }
};

} // namespace tarn::test
