// bank_sheet.cpp -- lays a bank's frames out in rows and draws them as the game would
#include "tools/sprtool/bank_sheet.h"

#include "engine/render/sprite_draw.h"
#include "tools/sheets/sheet_layout.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tarn {

namespace {

constexpr int kMinSheetWidth = 640;
constexpr int kGap = 8;

uint16_t Pixel(const DisplayState &display, const uint8_t (&rgb)[3])
{
    return static_cast<uint16_t>(RgbToPixel(display, rgb[0], rgb[1], rgb[2]));
}

// Writes through the drawing lock, clipped to the surface.
class SheetPen {
public:
    explicit SheetPen(DisplayState &display)
        : display(display)
    {
        if (!GetDrawingMemory(display, memory, pitch))
            memory = nullptr;
    }

    void Put(int x, int y, uint16_t colour)
    {
        if (memory && x >= 0 && y >= 0 && x < static_cast<int>(display.width) && y < static_cast<int>(display.height))
            std::memcpy(memory + static_cast<ptrdiff_t>(y) * pitch + 2 * x, &colour, 2);
    }

private:
    DisplayState &display;
    uint8_t *memory = nullptr;
    int32_t pitch = 0;
};

} // namespace

bool LayOutBankSheet(const SpriteBank &bank, BankSheetLayout &layout)
{
    std::vector<SheetBox> boxes;
    std::vector<uint32_t> numbers;
    int widest = 0;
    for (uint32_t i = 0; i < bank.frameCount; ++i) {
        if (const SpriteFrame *frame = bank.FindFrame(i)) {
            // Narrow frames keep the room of their number, so that labels never run together.
            const int labelWidth = static_cast<int>(std::to_string(i).size()) * kSheetLabelAdvance;
            boxes.push_back({ std::max<int>(frame->width, labelWidth), frame->height });
            numbers.push_back(i);
            widest = std::max<int>(widest, frame->width);
        }
    }
    constexpr int kMaxSide = static_cast<int>(kMaxSurfaceSide);
    // A frame wider than the widest sheet is cut at the sheet's edge, as the screen would cut it.
    int width = std::min(std::max(kMinSheetWidth, widest + 2 * kGap), kMaxSide);
    for (;;) {
        const SheetFlow flow = FlowBoxes(boxes, width, kGap, kSheetLabelHeight, kGap);
        const int height = std::max(flow.bottom + kGap, 1);
        if (height <= kMaxSide) {
            layout.width = width;
            layout.height = height;
            layout.places.clear();
            for (size_t k = 0; k < boxes.size(); ++k)
                layout.places.push_back({ numbers[k], flow.places[k].first, flow.places[k].second });
            return true;
        }
        if (width == kMaxSide)
            return false;
        width = std::min(width * 2, kMaxSide);
    }
}

void DrawBankSheet(DisplayState &display, const SpriteBank &bank, const BankSheetLayout &layout, uint8_t effect)
{
    FillDrawingSurface(display, RgbToPixel(display, 0x30, 0x34, 0x3C));
    const uint16_t light = Pixel(display, kCheckerLight), dark = Pixel(display, kCheckerDark);
    const uint16_t edge = static_cast<uint16_t>(RgbToPixel(display, 0x88, 0x90, 0xA0));
    const uint16_t ink = static_cast<uint16_t>(RgbToPixel(display, 0xF0, 0xE8, 0xC8));
    {
        SheetPen pen(display);
        for (const SheetPlace &place : layout.places) {
            const SpriteFrame &frame = *bank.FindFrame(place.number);
            DrawSheetLabel(place.x, place.y - kSheetLabelHeight, std::to_string(place.number), 2,
                [&](int x, int y) { pen.Put(x, y, ink); });
            // Only what lies on the sheet: a frame may be far larger than the widest sheet.
            const int lastRow = std::min<int>(frame.height, layout.height - place.y);
            const int lastCol = std::min<int>(frame.width, layout.width - place.x);
            for (int row = -1; row <= lastRow; ++row) {
                for (int col = -1; col <= lastCol; ++col) {
                    const bool border = row < 0 || col < 0 || row == frame.height || col == frame.width;
                    const bool lightSquare = ((row / kCheckerSquare + col / kCheckerSquare) & 1) == 0;
                    pen.Put(place.x + col, place.y + row, border ? edge : lightSquare ? light : dark);
                }
            }
        }
    }
    // Picture frames end the drawing lock and run-length frames take it again, so the pen above
    // is done before the first frame is drawn.
    for (const SheetPlace &place : layout.places)
        DrawFrame(display, bank, place.number, place.x, place.y, effect);
}

} // namespace tarn
