// colour_table.cpp -- plain and shaded colour tables in the display's pixel format
#include "engine/image/colour_table.h"

#include "engine/display/display.h"

#include <new>

namespace tarn {

namespace {

std::unique_ptr<ColourTable> AllocateTable(const DisplayState &display, uint32_t colours, uint32_t rows)
{
    if (!display.pixelFormatValid)
        return nullptr;
    // Both allocations are nothrow: a failure at either step returns null, and the unique_ptr
    // frees the table when the block fails.
    auto table = std::unique_ptr<ColourTable>(new (std::nothrow) ColourTable);
    if (!table)
        return nullptr;
    // Value-initialised, so the padding behind the rows reads as black.
    table->block.reset(new (std::nothrow) uint16_t[size_t { colours } * rows + kColourTablePadding]());
    if (!table->block)
        return nullptr;
    table->entries = table->block.get();
    table->colours = colours;
    table->rows = rows;
    return table;
}

// One channel scaled by multiplier / 2^shift and placed in its field.
uint32_t Channel(uint32_t value, uint32_t multiplier, uint32_t shift, uint32_t loss, uint32_t place)
{
    // The loss and the row's shift come off in one right shift, then the result moves to its
    // field: 200 in row { 3, 2 } with loss 3 and place 11 gives 200 x 3 = 600, 600 >> 5 = 18,
    // placed at bit 11.
    return ((value * multiplier) >> (loss + shift)) << place;
}

void FillRow(const DisplayState &display, const uint8_t *rgb, uint32_t count, ShadeRow row, uint16_t *out)
{
    for (uint32_t i = 0; i < count; ++i, rgb += 3)
        out[i] = static_cast<uint16_t>(Channel(rgb[0], row.multiplier, row.shift, display.redLoss, display.redShift)
            | Channel(rgb[1], row.multiplier, row.shift, display.greenLoss, display.greenShift)
            | Channel(rgb[2], row.multiplier, row.shift, display.blueLoss, display.blueShift));
}

} // namespace

std::unique_ptr<ColourTable> BuildColourTable(const DisplayState &display, const uint8_t *rgb, uint32_t count)
{
    auto table = AllocateTable(display, count, 1);
    // Row 0 of shadeRows is { 1, 0 }, so the plain table applies only each channel's loss.
    if (table)
        FillRow(display, rgb, count, shadeRows[0], table->entries);
    return table;
}

std::unique_ptr<ColourTable> BuildShadedColourTable(const DisplayState &display, const uint8_t *rgb, uint32_t count)
{
    auto table = AllocateTable(display, count, kShadedRows);
    if (!table)
        return table;
    // Row r starts r x count entries in; with a count of 0 only the zero padding is left.
    for (uint32_t r = 0; r < kShadedRows; ++r)
        FillRow(display, rgb, count, shadeRows[r], table->entries + size_t { r } * count);
    return table;
}

} // namespace tarn
