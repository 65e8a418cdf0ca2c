// run_length_blitter.cpp -- the sixteen inner loops (four modes by four clippings) as one template
#include "engine/render/run_length_blitter.h"

#include "engine/display/display.h"
#include "engine/image/colour_table.h"
#include "engine/image/run_length.h"
#include "platform/attributes.h"

#include <algorithm>
#include <cstring>

// The 32-byte blocks are passed only between functions of this file's anonymous namespace, never
// across a boundary another file sees, so clang's note that their ABI changes without AVX is moot.
#if defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#endif

namespace tarn {

namespace {

// The segment loops are compiled twice on x86-64, for AVX2 and for the SSE2 baseline, and the
// processor's form is chosen when the program loads (the same pixels either way). Not in the
// ThreadSanitizer build: the loader runs the chooser before that runtime is up, and the
// instrumented chooser crashes there.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define TARN_BLIT_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TARN_BLIT_CLONES
#endif

// Which frame columns a variant may have to leave out. Each variant carries only the column tests
// its clipping needs: the whole one none at all.
enum class ColumnClip : uint8_t { Whole, Right, Left, Both };

constexpr bool ClipsLeft(ColumnClip c) { return c == ColumnClip::Left || c == ColumnClip::Both; }
constexpr bool ClipsRight(ColumnClip c) { return c == ColumnClip::Right || c == ColumnClip::Both; }

TARN_ALWAYS_INLINE uint32_t Load16(const uint8_t *p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}
TARN_ALWAYS_INLINE void Store16(uint8_t *p, uint32_t v)
{
    const uint16_t w = static_cast<uint16_t>(v);
    std::memcpy(p, &w, 2);
}
TARN_ALWAYS_INLINE uint32_t Load32(const uint8_t *p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
TARN_ALWAYS_INLINE void Store32(uint8_t *p, uint32_t v) { std::memcpy(p, &v, 4); }

// Eight pixels as one vector (SSE2 on x86-64, WebAssembly's 128-bit vectors in the browser build,
// two 64-bit words where the target has no vectors). Each lane holds a pixel, so a shift never
// brings one pixel's bits into another and the blend masks of one pixel serve every lane.
using PixelBlock = uint16_t __attribute__((vector_size(16)));

TARN_ALWAYS_INLINE PixelBlock LoadBlock(const uint8_t *p)
{
    PixelBlock v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TARN_ALWAYS_INLINE void StoreBlock(uint8_t *p, PixelBlock v) { std::memcpy(p, &v, sizeof v); }

// Sixteen pixels as one vector: one AVX2 register in the loops compiled for processors that have
// it (kSegmentLoops), two 128-bit ones elsewhere.
using WideBlock = uint16_t __attribute__((vector_size(32)));

TARN_ALWAYS_INLINE WideBlock LoadWide(const uint8_t *p)
{
    WideBlock v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
TARN_ALWAYS_INLINE void StoreWide(uint8_t *p, WideBlock v) { std::memcpy(p, &v, sizeof v); }

// Copies `bytes` (an even number, at least 2) of ready pixels. Runs are short, tens of pixels: a
// call to memcpy costs more than the copy, so the run is moved in 32-byte blocks (16-byte ones
// below 32 bytes) with a last block that may overlap the one before (writing the same pixels
// twice), and shorter runs as two overlapping halves.
TARN_ALWAYS_INLINE void CopyPixels(uint8_t *TARN_RESTRICT dest, const uint8_t *TARN_RESTRICT source, size_t bytes)
{
    auto move = [](uint8_t *to, const uint8_t *from, auto block) {
        std::memcpy(&block, from, sizeof block);
        std::memcpy(to, &block, sizeof block);
    };
    struct Block16 {
        uint64_t low, high;
    };
    if (bytes >= 32) {
        size_t done = 0;
        for (; done + 32 <= bytes; done += 32)
            move(dest + done, source + done, WideBlock {});
        if (done < bytes)
            move(dest + bytes - 32, source + bytes - 32, WideBlock {});
    } else if (bytes >= 16) {
        size_t done = 0;
        for (; done + 16 <= bytes; done += 16)
            move(dest + done, source + done, Block16 {});
        if (done < bytes)
            move(dest + bytes - 16, source + bytes - 16, Block16 {});
    } else if (bytes >= 8) {
        move(dest, source, uint64_t {});
        move(dest + bytes - 8, source + bytes - 8, uint64_t {});
    } else if (bytes >= 4) {
        move(dest, source, uint32_t {});
        move(dest + bytes - 4, source + bytes - 4, uint32_t {});
    } else {
        move(dest, source, uint16_t {});
    }
}

// Blend on a block of eight pixels, lane by lane (sums never leave their channel, so they never
// leave their lane either).
template <BlitMode M> TARN_ALWAYS_INLINE PixelBlock BlendBlock(PixelBlock s, PixelBlock d, const BlendMasks &m)
{
    const PixelBlock half = PixelBlock {} + static_cast<uint16_t>(m.half);
    const PixelBlock quarter = PixelBlock {} + static_cast<uint16_t>(m.quarter);
    return BlendWord<M>(s, d, half, quarter);
}

// The same on sixteen pixels.
template <BlitMode M> TARN_ALWAYS_INLINE WideBlock BlendWide(WideBlock s, WideBlock d, const BlendMasks &m)
{
    const WideBlock half = WideBlock {} + static_cast<uint16_t>(m.half);
    const WideBlock quarter = WideBlock {} + static_cast<uint16_t>(m.quarter);
    return BlendWord<M>(s, d, half, quarter);
}

// Four pixels in one 64-bit word, with the pair masks in both halves.
template <BlitMode M> TARN_ALWAYS_INLINE uint64_t BlendFour(uint64_t s, uint64_t d, const BlendMasks &m)
{
    return BlendWord<M>(s, d, m.half | uint64_t { m.half } << 32, m.quarter | uint64_t { m.quarter } << 32);
}

// Blends `count` (at least 1) ready pixels over the screen. Like CopyPixels it works in blocks
// whose last one may overlap the one before; blending a pixel twice would darken it, so the last
// block's screen pixels are read before anything is written and every pixel gets the blend of
// its original screen pixel.
template <BlitMode M>
TARN_ALWAYS_INLINE void BlendPixels(
    uint8_t *TARN_RESTRICT dest, const uint8_t *TARN_RESTRICT source, uint32_t count, const BlendMasks &masks)
{
    const size_t bytes = size_t { count } * 2;
    if (bytes >= 32) {
        const WideBlock lastScreen = LoadWide(dest + bytes - 32);
        size_t done = 0;
        for (; done + 32 <= bytes; done += 32)
            StoreWide(dest + done, BlendWide<M>(LoadWide(source + done), LoadWide(dest + done), masks));
        if (done < bytes)
            StoreWide(dest + bytes - 32, BlendWide<M>(LoadWide(source + bytes - 32), lastScreen, masks));
    } else if (bytes >= 16) {
        const PixelBlock lastScreen = LoadBlock(dest + bytes - 16);
        size_t done = 0;
        for (; done + 16 <= bytes; done += 16)
            StoreBlock(dest + done, BlendBlock<M>(LoadBlock(source + done), LoadBlock(dest + done), masks));
        if (done < bytes)
            StoreBlock(dest + bytes - 16, BlendBlock<M>(LoadBlock(source + bytes - 16), lastScreen, masks));
    } else if (bytes >= 8) {
        uint64_t first, last, firstSource, lastSource;
        std::memcpy(&first, dest, 8);
        std::memcpy(&last, dest + bytes - 8, 8);
        std::memcpy(&firstSource, source, 8);
        std::memcpy(&lastSource, source + bytes - 8, 8);
        first = BlendFour<M>(firstSource, first, masks);
        last = BlendFour<M>(lastSource, last, masks);
        std::memcpy(dest, &first, 8);
        std::memcpy(dest + bytes - 8, &last, 8);
    } else if (bytes >= 4) {
        const uint32_t first = Blend<M>(Load32(source), Load32(dest), masks);
        const uint32_t last = Blend<M>(Load32(source + bytes - 4), Load32(dest + bytes - 4), masks);
        Store32(dest, first);
        Store32(dest + bytes - 4, last);
    } else {
        Store16(dest, Blend<M>(Load16(source), Load16(dest), masks));
    }
}

// How a run's cells become pixels: 1-byte palette indexes looked up in a colour row (the stream
// loops), or 16-bit pixels made ready at load time from the row the effect selects (the common
// full-brightness case, drawn by segments), which are only copied or blended. Indexed cells write
// a pixel that is not 4-byte aligned alone first, then pairs as one 32-bit value (first pixel in
// the low half), then an odd last pixel.
struct IndexedCells {
    static constexpr uint32_t kCellBytes = 1;

    template <BlitMode M>
    static TARN_ALWAYS_INLINE void Write(uint8_t *TARN_RESTRICT dest, const uint8_t *TARN_RESTRICT cells,
        uint32_t count, const uint16_t *TARN_RESTRICT colours, const BlendMasks &masks)
    {
        if ((reinterpret_cast<uintptr_t>(dest) & 2) != 0) {
            Store16(dest, Blend<M>(colours[*cells], M == BlitMode::Opaque ? 0 : Load16(dest), masks));
            dest += 2;
            ++cells;
            --count;
        }
        for (; count >= 2; count -= 2, dest += 4, cells += 2) {
            const uint32_t source = colours[cells[0]] | uint32_t { colours[cells[1]] } << 16;
            Store32(dest, Blend<M>(source, M == BlitMode::Opaque ? 0 : Load32(dest), masks));
        }
        if (count != 0)
            Store16(dest, Blend<M>(colours[*cells], M == BlitMode::Opaque ? 0 : Load16(dest), masks));
    }
};

struct ReadyPixels {

    template <BlitMode M>
    static TARN_ALWAYS_INLINE void Write(uint8_t *TARN_RESTRICT dest, const uint8_t *TARN_RESTRICT cells,
        uint32_t count, const uint16_t *, const BlendMasks &masks)
    {
        if constexpr (M == BlitMode::Opaque)
            CopyPixels(dest, cells, size_t { count } * 2);
        else
            BlendPixels<M>(dest, cells, count, masks);
    }
};

// The inner loop of one cell source, one mode and one clipping.
//
// Data: the run-length stream of a frame `fullWidth` cells wide (cells of Source::kCellBytes
// bytes), positioned by FindFirstVisibleRow at the first visible row (`state`). `dest` is the
// screen address of the first visible column (frame column `leftCut`) in that row; rows are
// `pitch` bytes apart.
// Units: columns and counts in cells (= pixels), addresses in bytes, 2 per pixel.
// Invariants: `column` is the frame column of the next cell in the current row (0 <= column <
// fullWidth); `row` is the screen address of frame column `leftCut` of the current row; `rows`
// counts the visible rows not finished, the current one included, and the loop ends as it reaches
// 0, before reading a count of a row that is not drawn. Visible columns are [leftCut, fullWidth -
// rightCut); runs are cut to them once per run and row, never per pixel. The stream covers the
// frame exactly (checked at load), so counts and cells are read without tests.
template <typename Source, BlitMode M, ColumnClip C>
void BlitRows(uint8_t *dest, int32_t pitch, RunState state, uint32_t rows, uint32_t fullWidth, uint32_t leftCut,
    uint32_t rightCut, const uint16_t *colours, BlendMasks masks)
{
    constexpr uint32_t kBytes = Source::kCellBytes;
    const uint32_t visibleEnd = fullWidth - rightCut;
    const uint8_t *stream = state.stream;
    uint8_t *row = dest;
    uint32_t column = 0;
    bool copying = state.run > 0;
    uint32_t count = static_cast<uint32_t>(copying ? state.run : -state.run);
    for (;;) {
        if (!copying) {
            // A transparent run: only the position moves, across as many row ends as it covers.
            column += count;
            while (column >= fullWidth) {
                column -= fullWidth;
                if (--rows == 0)
                    return;
                row += pitch;
            }
            count = ReadRunCount(stream);
        }
        // A copy run of `count` cells, one row piece at a time.
        while (count != 0) {
            const uint32_t piece = std::min(count, fullWidth - column);
            uint32_t from = column;
            uint32_t to = column + piece;
            if constexpr (ClipsLeft(C))
                from = std::max(from, leftCut);
            if constexpr (ClipsRight(C))
                to = std::min(to, visibleEnd);
            if (C == ColumnClip::Whole || from < to)
                Source::template Write<M>(
                    row + 2 * (from - leftCut), stream + (from - column) * kBytes, to - from, colours, masks);
            stream += piece * kBytes;
            column += piece;
            count -= piece;
            if (column == fullWidth) {
                column = 0;
                if (--rows == 0)
                    return;
                row += pitch;
            }
        }
        count = ReadRunCount(stream);
        copying = false;
    }
}

// A frame drawn from its ready segments: no stream to walk and no column to carry, and the row
// index gives the segments of each visible row, so rows cut at the top or bottom are never looked
// at.
//
// Data: the segments block of a frame `fullHeight` rows high (see ReadySegments). `dest` is the
// visible top-left pixel (frame column skipX of row skipY); rows are `pitch` bytes apart. Visible
// rows are [skipY, rowEnd) and visible columns [skipX, columnEnd); with ClipColumns false every
// column is visible and no segment is cut.
template <BlitMode M, bool ClipColumns>
TARN_BLIT_CLONES void BlitSegments(uint8_t *dest, int32_t pitch, const uint8_t *segments, uint32_t fullHeight,
    uint32_t skipX, uint32_t skipY, uint32_t columnEnd, uint32_t rowEnd, BlendMasks masks)
{
    const uint8_t *index = segments + 4;
    const uint8_t *const firstSegment = index + (size_t { fullHeight } + 1) * 8;
    const uint8_t *segment = firstSegment + size_t { Load32(index + size_t { skipY } * 8) } * 4;
    const uint8_t *pixels = firstSegment + size_t { Load32(segments) } * 4 + Load32(index + size_t { skipY } * 8 + 4);
    // The screen address of frame column 0 of the current row, as an offset from `dest`: negative
    // when columns are cut at the left, and only ever added to a visible column.
    const ptrdiff_t left = -2 * static_cast<ptrdiff_t>(skipX);
    uint8_t *row = dest;
    for (uint32_t y = skipY; y < rowEnd; ++y, row += pitch) {
        const uint8_t *const rowEndSegment = firstSegment + size_t { Load32(index + size_t { y + 1 } * 8) } * 4;
        for (; segment != rowEndSegment; segment += 4) {
            const uint32_t fields = Load32(segment);
            const uint32_t column = fields & 0xFFFF, length = fields >> 16;
            const uint8_t *source = pixels;
            pixels += size_t { length } * 2;
            // Only the segments across a cut edge are cut; the others take the same path as in a
            // whole frame.
            if (ClipColumns && (column < skipX || column + length > columnEnd)) {
                const uint32_t from = std::max(column, skipX), to = std::min(column + length, columnEnd);
                if (from < to)
                    ReadyPixels::Write<M>(row + (left + 2 * static_cast<ptrdiff_t>(from)), source + 2 * (from - column),
                        to - from, nullptr, masks);
                continue;
            }
            ReadyPixels::Write<M>(row + (left + 2 * static_cast<ptrdiff_t>(column)), source, length, nullptr, masks);
        }
    }
}

using SegmentLoop
    = void (*)(uint8_t *, int32_t, const uint8_t *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, BlendMasks);

// [mode][columns cut]
constexpr SegmentLoop kSegmentLoops[4][2] = {
    { BlitSegments<BlitMode::Opaque, false>, BlitSegments<BlitMode::Opaque, true> },
    { BlitSegments<BlitMode::ThreeQuarter, false>, BlitSegments<BlitMode::ThreeQuarter, true> },
    { BlitSegments<BlitMode::Half, false>, BlitSegments<BlitMode::Half, true> },
    { BlitSegments<BlitMode::Quarter, false>, BlitSegments<BlitMode::Quarter, true> },
};

using InnerLoop
    = void (*)(uint8_t *, int32_t, RunState, uint32_t, uint32_t, uint32_t, uint32_t, const uint16_t *, BlendMasks);

// The sixteen inner loops of each cell source, indexed [mode][clipping]: BlitOpaque,
// BlitOpaqueClipRight, BlitOpaqueClipLeft, BlitOpaqueClipBoth, then the same for ThreeQuarter,
// Half and Quarter.
template <typename Source, BlitMode M>
constexpr InnerLoop kModeLoops[4] = { BlitRows<Source, M, ColumnClip::Whole>, BlitRows<Source, M, ColumnClip::Right>,
    BlitRows<Source, M, ColumnClip::Left>, BlitRows<Source, M, ColumnClip::Both> };

template <typename Source>
constexpr const InnerLoop *kInnerLoops[4]
    = { kModeLoops<Source, BlitMode::Opaque>, kModeLoops<Source, BlitMode::ThreeQuarter>,
          kModeLoops<Source, BlitMode::Half>, kModeLoops<Source, BlitMode::Quarter> };

// clang-format off
// The colour row of each mode and level 1..9 (index level - 1); 9 is full brightness.
constexpr int8_t kRowTable[4][9] = {
    { kBlackRow, 2, 3, 4, 5, 6, 7, 8, 0 },           // opaque
    { kBlackRow, 1, 9, 10, 4, 5, 12, 13, 7 },        // three-quarter
    { kBlackRow, 1, 2, 9, 3, 10, 4, 11, 5 },         // half
    { kBlackRow, kBlackRow, 1, 2, 9, 9, 9, 3, 3 },   // quarter
};
// clang-format on

} // namespace

RunState FindFirstVisibleRow(const uint8_t *stream, uint32_t fullWidth, uint32_t skipY, uint32_t cellBytes)
{
    uint64_t n = uint64_t { fullWidth } * skipY;
    for (;;) {
        const uint32_t skip = ReadRunCount(stream);
        if (skip > n)
            return { -static_cast<int32_t>(skip - n), stream };
        n -= skip;
        const uint32_t copy = ReadRunCount(stream);
        if (copy > n)
            return { static_cast<int32_t>(copy - n), stream + n * cellBytes };
        n -= copy;
        stream += size_t { copy } * cellBytes;
    }
}

int ColourRow(uint32_t mode, uint32_t level, uint32_t tableRows)
{
    if (mode > 3 || level > 9)
        return kNoRow;
    const int row = kRowTable[mode][(level == 0 ? 9 : level) - 1];
    if (row > 0 && tableRows < kShadedRows)
        return kNoRow;
    return row;
}

void BlitRunLength(const DisplayState &display, uint8_t *dest, int32_t pitch, const uint8_t *pixels,
    const uint16_t *entries, uint32_t colours, uint32_t tableRows, uint32_t fullWidth, uint32_t fullHeight,
    uint32_t visibleWidth, uint32_t visibleHeight, uint32_t skipX, uint32_t skipY, uint8_t effect,
    const ReadySegments *ready)
{
    if (visibleWidth == 0 || visibleHeight == 0 || skipY >= fullHeight)
        return;
    const uint32_t mode = effect >> 4;
    const int row = ColourRow(mode, effect & 15, tableRows);
    if (row == kNoRow)
        return;
    // Full brightness in each mode has its pixels made ready at load time.
    const bool fullBrightness = ready && row == kFullBrightnessRows[mode];
    const BlendMasks masks = PairBlendMasks(display.blendMaskHalf, display.blendMaskQuarter);
    if (fullBrightness && ready->segments[mode]) {
        const bool columnsCut = skipX != 0 || visibleWidth < fullWidth;
        kSegmentLoops[mode][columnsCut](dest, pitch, ready->segments[mode], fullHeight, skipX, skipY,
            skipX + visibleWidth, skipY + visibleHeight, masks);
        return;
    }
    const RunState state = FindFirstVisibleRow(pixels, fullWidth, skipY);
    const uint16_t *colourRow
        = row == kBlackRow ? display.blackColourTable.data() : entries + static_cast<size_t>(row) * colours;

    uint32_t clip = 0; // Whole
    uint32_t leftCut = 0, rightCut = 0;
    if (skipX == 0 && visibleWidth >= fullWidth) {
        clip = 0;
    } else if (skipX == 0) {
        clip = 1;
        rightCut = fullWidth - visibleWidth;
    } else if (skipX + visibleWidth >= fullWidth) {
        clip = 2;
        leftCut = skipX;
    } else {
        clip = 3;
        leftCut = skipX;
        rightCut = fullWidth - visibleWidth - skipX;
    }
    const InnerLoop loop = kInnerLoops<IndexedCells>[mode][clip];
    loop(dest, pitch, state, visibleHeight, fullWidth, leftCut, rightCut, colourRow, masks);
}

} // namespace tarn
