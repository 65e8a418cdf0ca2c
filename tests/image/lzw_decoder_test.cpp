// lzw_decoder_test.cpp -- GIF's LZW code stream: widths, clear and end codes, the full table, bad
// codes
#include "engine/image/lzw_decoder.h"

#include "tests/image/picture_fixtures.h"

#include <gtest/gtest.h>

namespace tarn {
namespace {

using test::Bytes;

// Decodes `stream` into `count` pixels that start out as 0xAA, so unreached pixels show.
Bytes Decode(const Bytes &stream, size_t count, bool *accepted = nullptr)
{
    MemorySource source(stream.data(), stream.size());
    ByteReader reader;
    reader.Attach(source);
    Bytes pixels(count, 0xAA);
    const bool ok = DecodeLzw(reader, pixels.data(), pixels.size());
    if (accepted)
        *accepted = ok;
    return pixels;
}

// A hand-packed stream: the minimum code size, then (code, width) pairs.
Bytes Codes(unsigned minCodeSize, std::initializer_list<std::pair<uint32_t, unsigned>> codes, bool terminate = true)
{
    test::CodeWriter writer;
    for (const auto &[code, bits] : codes)
        writer.Put(code, bits);
    Bytes stream = { static_cast<uint8_t>(minCodeSize) };
    const Bytes blocks = writer.Finish(terminate);
    stream.insert(stream.end(), blocks.begin(), blocks.end());
    return stream;
}

TEST(DecodeLzw, RoundTripsEveryCodeSizeWithFrozenOrClearedTables)
{
    const struct {
        unsigned minCodeSize;
        unsigned bound; // pixel values below this
        size_t count;
        test::LzwOptions options;
    } cases[] = {
        { 2, 4, 5000, {} },
        { 3, 8, 300, {} },
        { 4, 16, 10000, {} },
        { 4, 16, 10000, { .clearWhenFull = true } },
        { 5, 3, 60000, {} }, // long strings, many of them the string-plus-first-pixel case
        { 8, 256, 30000, {} },
        { 8, 256, 30000, { .clearWhenFull = true } },
        { 8, 20, 30000, { .leadingClear = false } }, // starts as after a clear code
        { 11, 16, 10000, {} }, // 2048 roots, 12-bit codes at once
        { 1, 2, 20000, {} },
    };
    for (const auto &c : cases) {
        const Bytes pixels = test::NoiseBytes(c.count, c.bound, c.minCodeSize * 7 + c.bound);
        const test::LzwStream stream = test::EncodeLzw(pixels, c.minCodeSize, c.options);
        EXPECT_EQ(Decode(stream.data, pixels.size()), pixels)
            << "min code size " << c.minCodeSize << ", " << c.count << " pixels";
    }
}

TEST(DecodeLzw, KeepsDecodingWithTheFrozenTableUntilAClearCode)
{
    // Enough noise to fill the table to 4095 and go on with 12-bit codes and no clear code.
    const Bytes pixels = test::NoiseBytes(40000, 16, 3);
    const test::LzwStream frozen = test::EncodeLzw(pixels, 4);
    ASSERT_GT(frozen.codesAfterFull, 1000u);
    EXPECT_EQ(Decode(frozen.data, pixels.size()), pixels);
    const test::LzwStream cleared = test::EncodeLzw(pixels, 4, { .clearWhenFull = true });
    EXPECT_EQ(Decode(cleared.data, pixels.size()), pixels);
}

TEST(DecodeLzw, ACodeEqualToTheNextFreeOneIsThePreviousStringAndItsFirstPixel)
{
    // Minimum code size 2: clear 4, end 5, first free code 6, 3-bit codes until 7 is added.
    // 1 -> "1"; 6 (not in the table) -> "1" + "1", added as 6; 7 -> "11" + "1", added as 7, which
    // widens the codes to 4 bits; 6 -> "11"; end.
    const Bytes stream = Codes(2, { { 4, 3 }, { 1, 3 }, { 6, 3 }, { 7, 3 }, { 6, 4 }, { 5, 4 } });
    EXPECT_EQ(Decode(stream, 10), Bytes({ 1, 1, 1, 1, 1, 1, 1, 1, 0, 0 }));
}

TEST(DecodeLzw, EndsAtTheEndCodeOrTheDataAndClearsTheRest)
{
    const Bytes ended = Codes(2, { { 4, 3 }, { 3, 3 }, { 2, 3 }, { 5, 3 }, { 1, 3 } });
    EXPECT_EQ(Decode(ended, 4), Bytes({ 3, 2, 0, 0 }));
    const Bytes cut = Codes(2, { { 4, 3 }, { 3, 3 }, { 2, 3 } }, false); // no empty sub-block
    EXPECT_EQ(Decode(cut, 4), Bytes({ 3, 2, 0, 0 }));
    // A string longer than the pixels left is cut at the end of the buffer.
    const Bytes longer = Codes(2, { { 4, 3 }, { 1, 3 }, { 6, 3 }, { 7, 3 }, { 5, 4 } });
    EXPECT_EQ(Decode(longer, 5), Bytes({ 1, 1, 1, 1, 1 }));
}

TEST(DecodeLzw, BadCodesDecodeToEarlierPixelsWithinTheBuffer)
{
    // 7 first after the clear code is not a root: written as the pixel 7. 2 -> "2", adding
    // 6 = "7 2". 6 -> "7 2", adding 7 = "2 7" and widening to 4 bits. 15 is far above the next
    // free code (8): the previous string and its first pixel, "7 2 7".
    const Bytes stream = Codes(2, { { 4, 3 }, { 7, 3 }, { 2, 3 }, { 6, 3 }, { 15, 4 }, { 5, 4 } });
    EXPECT_EQ(Decode(stream, 8), Bytes({ 7, 2, 7, 2, 7, 2, 7, 0 }));
}

TEST(DecodeLzw, WidensCodesAtMinimumCodeSizeOne)
{
    // Clear 2, end 3, first free code 4: already past the growth point 3, so the codes are 3 bits
    // wide from the second code on, as giflib reads them. 1 -> "1"; 0 -> "0", adding 4 = "1 0";
    // 4 -> "1 0", adding 5 = "0 1"; 5 -> "0 1", adding 6; 6 -> "1 0 0", adding 7, 4 bits from
    // here; end.
    const Bytes stream = Codes(1, { { 2, 2 }, { 1, 2 }, { 0, 3 }, { 4, 3 }, { 5, 3 }, { 6, 3 }, { 3, 4 } });
    EXPECT_EQ(Decode(stream, 10), Bytes({ 1, 0, 1, 0, 0, 1, 1, 0, 0, 0 }));
}

TEST(DecodeLzw, RefusesMinimumCodeSizesOutsideOneToEleven)
{
    for (unsigned minCodeSize : { 0u, 12u, 200u }) {
        bool accepted = true;
        const Bytes pixels = Decode(Codes(minCodeSize, { { 0, 13 } }), 3, &accepted);
        EXPECT_FALSE(accepted) << minCodeSize;
        EXPECT_EQ(pixels, Bytes(3, 0)) << minCodeSize;
    }
}

} // namespace
} // namespace tarn
