// spr_writer.cpp -- offset tables, frame records, run-length streams and palette records
#include "formats/spr_writer.h"

#include "formats/byte_writer.h"

#include <algorithm>

namespace tarn {

namespace {

// A two-byte count keeps 15 bits beside its flag bit, so 32767 is the largest count.
constexpr size_t kMaxCount = 32767;

void Count(ByteWriter &out, size_t count)
{
    // For example, 127 is written as 7F, and 300 as 81 2C (flag with high byte 1, then low byte
    // 0x2C).
    if (count < 128) {
        out.U8(static_cast<uint32_t>(count));
    } else {
        out.U8(0x80 | static_cast<uint32_t>(count >> 8));
        out.U8(static_cast<uint32_t>(count & 0xFF));
    }
}

// Two-byte cells put a zero first and the index second. Negative indexes, kTransparent among them,
// are written as 0.
void Cell(ByteWriter &out, int index, int cellBytes)
{
    if (cellBytes == 2)
        out.U8(0);
    out.U8(static_cast<uint32_t>(std::max(index, 0)));
}

void FrameRecord(ByteWriter &out, const SprFrameSpec &frame)
{
    out.U8(frame.type);
    out.U16Le(frame.width);
    out.U16Le(frame.height);
    // A type 8 record refers to a picture by its name and holds no cell data. The name is followed
    // by a zero byte.
    if (frame.type == 8) {
        out.U16Le(frame.sourceX);
        out.U16Le(frame.sourceY);
        out.U8(frame.keyIndex);
        out.U8(0); // slot, set by the loader
        out.Text(frame.pictureName, frame.pictureName.size());
        out.U8(0);
        return;
    }
    if (HasPaletteByte(frame.type))
        out.U8(frame.palette);
    if (frame.useRawData) {
        out.Bytes(frame.rawData);
        return;
    }
    // Types 2 and 3 use two-byte cells. Odd types are run-length coded, and even types store every
    // cell, with 0 for cells missing from `cells`.
    const int cellBytes = (frame.type == 2 || frame.type == 3) ? 2 : 1;
    if (frame.type & 1) {
        out.Bytes(EncodeRunLength(frame.cells, cellBytes));
        return;
    }
    const size_t total = static_cast<size_t>(frame.width) * frame.height;
    for (size_t i = 0; i < total; ++i)
        Cell(out, i < frame.cells.size() ? frame.cells[i] : 0, cellBytes);
}

} // namespace

// Runs cross row ends; the stream stops as soon as the cells counted reach the total, after a
// skip (a transparent tail) or after a copy run.
std::vector<uint8_t> EncodeRunLength(const std::vector<int> &cells, int cellBytes)
{
    ByteWriter out;
    const size_t total = cells.size();
    size_t pos = 0;
    // Each pass writes a skip count, then a copy count and its cells. A skip of 0 is written when
    // a stretch starts opaque, and a copy of 0 splits a transparent stretch longer than kMaxCount.
    // For example, cells -1 -1 4 5 give 02 02 04 05 with one-byte cells.
    while (pos < total) {
        size_t skip = 0;
        while (pos + skip < total && skip < kMaxCount && cells[pos + skip] == kTransparent)
            ++skip;
        Count(out, skip);
        pos += skip;
        if (pos == total)
            break;
        size_t copy = 0;
        while (pos + copy < total && copy < kMaxCount && cells[pos + copy] != kTransparent)
            ++copy;
        Count(out, copy);
        for (size_t i = 0; i < copy; ++i)
            Cell(out, cells[pos + i], cellBytes);
        pos += copy;
    }
    return std::move(out.bytes);
}

std::vector<uint8_t> WriteSpr(const std::vector<SprFrameSpec> &frames)
{
    ByteWriter out;
    // Reserves the table of four-byte offsets, one per frame. A frame without a record keeps
    // offset 0.
    out.Zeros(frames.size() * 4);
    for (size_t i = 0; i < frames.size(); ++i) {
        if (!frames[i].present)
            continue;
        // Offsets are counted from the start of the file, with the table included.
        out.PatchU32Le(i * 4, static_cast<uint32_t>(out.Size()));
        FrameRecord(out, frames[i]);
    }
    return std::move(out.bytes);
}

std::vector<uint8_t> WritePal(const std::vector<PaletteSpec> &palettes)
{
    ByteWriter out;
    out.Zeros(palettes.size() * 4);
    for (size_t i = 0; i < palettes.size(); ++i) {
        out.PatchU32Le(i * 4, static_cast<uint32_t>(out.Size()));
        const PaletteSpec &palette = palettes[i];
        // The top bit marks a shaded palette and the low 15 bits hold the colour count. Three
        // bytes per colour follow.
        out.U16Le((palette.shaded ? 0x8000 : 0) | (static_cast<uint32_t>(palette.colours.size()) & 0x7FFF));
        for (const auto &colour : palette.colours)
            out.Bytes(colour);
    }
    return std::move(out.bytes);
}

} // namespace tarn
