// display_fixture.h -- a display record over the headless backend, shared by the display tests
#pragma once

#include "engine/display/display.h"
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tarn {

// The game's flags: one back buffer in system memory, wait for the vertical blank.
constexpr uint32_t kGameFlags = 12;

struct DisplayFixture : ::testing::Test {
    HeadlessPlatform platform;
    DisplayState display;

    DisplayServices Services() { return { platform.clock, platform.presenter }; }

    // InitDisplay, SetVideoMode and CreateDisplaySurfaces as the game does them; true when all
    // three succeeded.
    bool SetUpDisplay(uint32_t width = 320, uint32_t height = 200, uint32_t bits = 16, uint32_t flags = kGameFlags)
    {
        return InitDisplay(display, Services(), nullptr) == 1 && SetVideoMode(display, width, height, bits) == 1
            && CreateDisplaySurfaces(display, flags, nullptr, nullptr) == 1;
    }

    // Writes one 16-bit pixel into the drawing surface through the drawing lock.
    void PutPixel(int x, int y, uint16_t colour)
    {
        uint8_t *memory = nullptr;
        int32_t pitch = 0;
        ASSERT_EQ(GetDrawingMemory(display, memory, pitch), 1);
        std::memcpy(memory + static_cast<ptrdiff_t>(y) * pitch + 2 * x, &colour, 2);
    }

    // Fills a rectangle of 16-bit pixels through the drawing lock.
    void DrawBox(int x, int y, int width, int height, uint16_t colour)
    {
        for (int row = y; row < y + height; ++row)
            for (int column = x; column < x + width; ++column)
                PutPixel(column, row, colour);
    }
};

} // namespace tarn
