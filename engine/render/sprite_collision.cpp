// sprite_collision.cpp -- FramesCollide: margins, the box test and the in-step stream walk
#include "engine/render/sprite_collision.h"

#include "engine/image/run_length.h"
#include "engine/image/sprite_bank.h"
#include "engine/render/run_length_blitter.h"

#include <algorithm>

namespace tarn {

namespace {

// An opaque run within one row: screen columns [start, end) of row `row` (counted from the first
// common row).
struct Interval {
    uint32_t row;
    int32_t start;
    int32_t end;
};

// Yields a frame's opaque intervals in row and column order over the common rows.
//
// Data: a checked run-length stream (cells of `cellBytes` bytes, only the counts are read).
// Units: columns in cells; `offset` turns a frame column into a screen column (x - skipX).
// Invariants: `column` is the frame column of the next cell in row `row`; `copyLeft` cells of the
// current copy run are still to come at `p`; once `row` reaches `rows` nothing more is read, so
// the walk never reads a count beyond the common rows. With Clamped, each interval is cut to the
// visible columns [low, high) and empty ones are passed over.
template <bool Clamped> class IntervalWalk {
public:
    IntervalWalk(const PlacedFrame &frame, uint32_t firstRow, uint32_t rowCount)
        : fullWidth(static_cast<uint32_t>(frame.fullWidth))
        , cellBytes(frame.cellBytes)
        , rows(rowCount)
        , offset(frame.x - frame.skipX)
        , low(frame.skipX)
        , high(frame.skipX + frame.width)
    {
        const RunState state = FindFirstVisibleRow(frame.stream, fullWidth, firstRow, cellBytes);
        p = state.stream;
        if (state.run > 0)
            copyLeft = static_cast<uint32_t>(state.run);
        else
            Skip(static_cast<uint32_t>(-state.run));
    }

    TARN_ALWAYS_INLINE bool Next(Interval &out)
    {
        for (;;) {
            if (row >= rows)
                return false;
            if (copyLeft == 0) {
                Skip(ReadRunCount(p));
                continue;
            }
            const uint32_t piece = std::min(copyLeft, fullWidth - column);
            int32_t start = static_cast<int32_t>(column);
            int32_t end = static_cast<int32_t>(column + piece);
            p += size_t { piece } * cellBytes;
            copyLeft -= piece;
            column += piece;
            out.row = row;
            if (column == fullWidth) {
                column = 0;
                ++row;
            }
            if constexpr (Clamped) {
                start = std::max(start, low);
                end = std::min(end, high);
                if (start >= end)
                    continue;
            }
            out.start = start + offset;
            out.end = end + offset;
            return true;
        }
    }

private:
    // A transparent run, then the next copy count unless the common rows are done.
    TARN_ALWAYS_INLINE void Skip(uint32_t count)
    {
        column += count;
        while (column >= fullWidth) {
            column -= fullWidth;
            if (++row >= rows)
                return;
        }
        copyLeft = ReadRunCount(p);
    }

    const uint8_t *p = nullptr;
    uint32_t fullWidth;
    uint32_t cellBytes;
    uint32_t rows;
    int32_t offset;
    int32_t low;
    int32_t high;
    uint32_t column = 0;
    uint32_t row = 0;
    uint32_t copyLeft = 0;
};

// The merge of the two interval sequences: the frame that is behind (an earlier row, or the
// interval ending further left) moves on.
template <bool Clamped>
int WalkInStep(const PlacedFrame &a, const PlacedFrame &b, uint32_t firstRowA, uint32_t firstRowB, uint32_t rows)
{
    IntervalWalk<Clamped> walkA(a, firstRowA, rows);
    IntervalWalk<Clamped> walkB(b, firstRowB, rows);
    Interval ia, ib;
    if (!walkA.Next(ia) || !walkB.Next(ib))
        return 0;
    for (;;) {
        bool advanceA;
        if (ia.row != ib.row) {
            advanceA = ia.row < ib.row;
        } else {
            if (std::max(ia.start, ib.start) < std::min(ia.end, ib.end))
                return 1;
            advanceA = ia.end <= ib.end;
        }
        if (advanceA ? !walkA.Next(ia) : !walkB.Next(ib))
            return 0;
    }
}

PlacedFrame Place(const SpriteFrame &frame, int32_t x, int32_t y)
{
    PlacedFrame placed;
    placed.stream = frame.pixels;
    placed.cellBytes = frame.cellBytes;
    placed.fullWidth = placed.width = frame.width;
    placed.fullHeight = placed.height = frame.height;
    placed.x = x;
    placed.y = y;
    return placed;
}

// The box test, edges inclusive: boxes that only touch pass, and the pixel test decides.
bool BoxesMeet(const PlacedFrame &a, const PlacedFrame &b)
{
    auto axis = [](int64_t pa, int64_t la, int64_t pb, int64_t lb) { return pa >= pb ? pb + lb >= pa : pa + la >= pb; };
    return axis(a.x, a.width, b.x, b.width) && axis(a.y, a.height, b.y, b.height);
}

} // namespace

int ApplyMargins(const DisplayState &display, int32_t &x, int32_t &y, int32_t &width, int32_t &height,
    int32_t fullWidth, int32_t fullHeight, int32_t &skipX, int32_t &skipY)
{
    int64_t w = width, h = height;
    const int64_t cutRight = int64_t { fullWidth } - w - skipX;
    if (display.marginRight > cutRight)
        w -= display.marginRight - cutRight;
    if (w < 1)
        return 0;
    const int64_t cutBottom = int64_t { fullHeight } - h - skipY;
    if (display.marginBottom > cutBottom)
        h -= display.marginBottom - cutBottom;
    if (h < 1)
        return 0;
    if (display.marginLeft > skipX) {
        const int64_t d = int64_t { display.marginLeft } - skipX;
        skipX = display.marginLeft;
        x = static_cast<int32_t>(x + d);
        w -= d;
        if (w < 1)
            return 0;
    }
    if (display.marginTop > skipY) {
        const int64_t d = int64_t { display.marginTop } - skipY;
        skipY = display.marginTop;
        y = static_cast<int32_t>(y + d);
        h -= d;
        if (h < 1)
            return 0;
    }
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return 1;
}

int RunLengthOverlap(const PlacedFrame &a, const PlacedFrame &b)
{
    const int64_t top = std::max(a.y, b.y);
    const int64_t bottom = std::min(int64_t { a.y } + a.height, int64_t { b.y } + b.height);
    if (bottom <= top || a.fullWidth <= 0 || b.fullWidth <= 0)
        return 0;
    const uint32_t rows = static_cast<uint32_t>(bottom - top);
    const uint32_t firstRowA = static_cast<uint32_t>(a.skipY + (top - a.y));
    const uint32_t firstRowB = static_cast<uint32_t>(b.skipY + (top - b.y));
    const bool cut = a.skipX != 0 || b.skipX != 0 || a.width != a.fullWidth || b.width != b.fullWidth;
    return cut ? WalkInStep<true>(a, b, firstRowA, firstRowB, rows)
               : WalkInStep<false>(a, b, firstRowA, firstRowB, rows);
}

void ForEachOpaqueRun(const SpriteBank &bank, uint32_t frame, int32_t x, int32_t y, OpaqueRunSink &sink)
{
    const SpriteFrame *record = bank.FindFrame(frame);
    if (!record || record->type == FRAME_PICTURE || !record->runLength || record->width == 0 || record->height == 0)
        return;
    const PlacedFrame placed = Place(*record, x, y);
    IntervalWalk<false> walk(placed, 0, record->height);
    Interval run;
    while (walk.Next(run))
        sink.Run(y + static_cast<int32_t>(run.row), run.start, run.end);
}

int FramesCollide(DisplayState &display, const SpriteBank &bankA, uint32_t frameA, int32_t xA, int32_t yA,
    uint32_t frameB, int32_t xB, int32_t yB, const SpriteBank &bankB, int32_t marginLeft, int32_t marginRight,
    int32_t marginTop, int32_t marginBottom)
{
    const SpriteFrame *recordA = bankA.FindFrame(frameA);
    const SpriteFrame *recordB = bankB.FindFrame(frameB);
    if (!recordA || !recordB || recordA->type == FRAME_PICTURE || recordB->type == FRAME_PICTURE)
        return 0;
    const PlacedFrame a = Place(*recordA, xA, yA);
    PlacedFrame b = Place(*recordB, xB, yB);
    if (marginLeft || marginRight || marginTop || marginBottom) {
        SetMargins(display, marginLeft, marginRight, marginTop, marginBottom);
        if (!ApplyMargins(display, b.x, b.y, b.width, b.height, b.fullWidth, b.fullHeight, b.skipX, b.skipY))
            return 0;
    }
    if (!BoxesMeet(a, b))
        return 0;
    if (!recordA->runLength || !recordB->runLength)
        return 0;
    return RunLengthOverlap(a, b);
}

} // namespace tarn
